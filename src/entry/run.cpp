// The wiring of a run, shared by the front doors.
#include "entry/run.hpp"

#include <cstdio>
#include <utility>

#include "app/driver.hpp"
#include "scores/high_scores.hpp"
#include "machine/machine.hpp"
#include "platform/run/wav_file.hpp"

namespace leaper::entry {
namespace {

int playProgram(machine::Machine& machine, bool printScores, const app::GameEnded& gameEnded) {
  // With neither a score to print nor a listener to tell, the game is played without a callback.
  if (!printScores && !gameEnded) return static_cast<int>(app::play(machine));
  return static_cast<int>(app::play(machine, [printScores, &gameEnded, games = 0](const game::GameState& game) mutable {
    if (printScores) {
      std::printf("game %d: score %.0f\n", ++games, static_cast<double>(game.score));
      // Into a pipe or file stdout is fully buffered, so without the flush a finished game's line
      // could wait until exit.
      std::fflush(stdout);
    }
    if (gameEnded) gameEnded(game);
  }));
}

int writeWav(const std::string& path, const machine::Machine& machine, machine::Nanos end, int status) {
  if (const auto why = platform::run::writeWavFile(path, machine.sound.timeline, end)) {
    std::fprintf(stderr, "leaper: cannot write the sound file %s: %s\n", path.c_str(), why->c_str());
    // A failed write turns only a status of 0 into 2; a run that already ended with 1 still gives
    // 1.
    return status == 0 ? 2 : status;
  }
  return status;
}

}  // namespace

Run::Run(RunOutputs outputs, video::DisplayWatcher* watcher) : outputs_(std::move(outputs)), devices_(watcher) {
  // Set before any play, and read from outputs_ because the parameter has been moved from.
  devices_.tones.keepHistory(!outputs_.wavPath.empty());
}

int Run::play(machine::Host& platform, files::FileSystem& files, const std::function<machine::Nanos()>& endTime,
              const Drive& drive) {
  // Declared before the machine, which is built on its host, file system and key source, so it is
  // destroyed after it.
  platform::record::RunInputs inputs(platform, files, outputs_.recording ? *outputs_.recording : noRecording_);
  machine::Machine machine(inputs.host(), devices_, inputs.fileSystem(), inputs.keySource());
  const auto game = [&] { return playProgram(machine, inputs.playingBack(), outputs_.gameEnded); };
  const int status = drive ? drive(game) : game();
  // As an argument, conclude(status) finishes before keepPlayedTable starts, which then receives
  // the concluded status.
  const int concluded =
      inputs.keepPlayedTable(scores::kHighScoreFileName, outputs_.playbackScoresPath, inputs.conclude(status));
  if (outputs_.wavPath.empty()) return concluded;
  return writeWav(outputs_.wavPath, machine, endTime(), concluded);
}

}  // namespace leaper::entry
