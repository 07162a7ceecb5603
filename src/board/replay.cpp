// A run played back on a headless machine of its own: the playback answers every input from the recording (the
// score file's bytes among them, so no file is touched), the headless platform keeps the virtual time, and a
// watch between them holds the run to its limits.
#include "board/replay.hpp"

#include <time.h>

#include <algorithm>
#include <utility>

#include "app/driver.hpp"
#include "machine/machine.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/record/playback.hpp"
#include "platform/record/recording.hpp"

namespace leaper::board {
namespace {

using machine::ExitStatus;
using machine::Nanos;

Nanos threadCpuTime() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + Nanos(t.tv_nsec);
}

// Stands between the machine and the playback: passes every call on, notes the time of day the run read, and
// ends the run (as an end from outside would) once it goes past its virtual length or its processor time. Once
// ended, every later wait or input is ended again, so that no loop of the program can go on.
class Watch final : public machine::Host {
 public:
  Watch(machine::Host& inner, const ReplayLimits& limits)
      : inner_(inner), limits_(limits), cpuEnd_(threadCpuTime() + limits.cpuTime) {}

  Nanos now() override { return inner_.now(); }
  void waitUntil(Nanos deadline) override {
    check(deadline);
    inner_.waitUntil(deadline);
  }
  void waitForKey() override {
    check(inner_.now());
    inner_.waitForKey();
    check(inner_.now());
  }
  void poll() override {
    check(inner_.now());
    inner_.poll();
  }
  machine::TimeOfDay timeOfDay() override {
    check(inner_.now());
    const auto t = inner_.timeOfDay();
    if (!firstClock_) firstClock_ = t;
    return t;
  }
  machine::StickSample sampleStick() override {
    check(inner_.now());
    return inner_.sampleStick();
  }
  machine::StartupDisplay startupDisplay() override { return inner_.startupDisplay(); }
  void finish() override { inner_.finish(); }

  const std::string& exceeded() const { return exceeded_; }
  const std::optional<machine::TimeOfDay>& firstClock() const { return firstClock_; }

 private:
  void check(Nanos until) {
    if (exceeded_.empty()) {
      if (until > limits_.virtualLength)
        exceeded_ = "the run is longer than allowed (" +
                    std::to_string(std::chrono::duration_cast<std::chrono::minutes>(limits_.virtualLength).count()) +
                    " minutes of play)";
      else if (threadCpuTime() > cpuEnd_)
        exceeded_ = "the replay took longer than allowed (" + std::to_string(limits_.cpuTime.count()) +
                    " ms of processor time)";
      else
        return;
    }
    throw machine::Interruption{ExitStatus::Cut, exceeded_};
  }

  machine::Host& inner_;
  ReplayLimits limits_;
  Nanos cpuEnd_;
  std::string exceeded_;
  std::optional<machine::TimeOfDay> firstClock_;
};

// The entry a game over added to the table: the one `after` holds beyond `before`.
std::string addedName(const scores::HighScoreTable& before, const scores::HighScoreTable& after) {
  std::vector<scores::HighScoreEntry> left(before.begin(), before.end());
  for (const auto& entry : after) {
    const auto same = std::find(left.begin(), left.end(), entry);
    if (same == left.end()) return entry.name;
    left.erase(same);
  }
  return {};
}

}  // namespace

std::string_view programVersion() { return LEAPER_VERSION; }

int seedOfClock(const machine::TimeOfDay& clock) {
  const int total = clock.hours * 3600 + clock.minutes * 60 + clock.seconds + (clock.hundredths >= 50 ? 1 : 0);
  return total / 60 % 60 * 100 + total % 60;
}

ReplayResult replayRun(std::string_view bytes, const ReplayLimits& limits) {
  ReplayResult result;
  std::optional<platform::record::Recording> recording;
  try {
    recording = platform::record::parseRecording(std::string(bytes), "recording", programVersion());
  } catch (const platform::record::RecordingError& e) {
    result.refusal = e.what();
    return result;
  }

  machine::Devices devices;
  platform::headless::HeadlessPlatform platform(devices);
  platform::record::Playback playback(platform, std::move(*recording));
  Watch watch(playback, limits);
  machine::Machine machine(watch, devices, playback, &playback);

  // The program's own phases, with the games noted as they end: a game over counts (an aborted game does not
  // reach the table in the game either), with the name its game over puts in the table.
  app::Session session;
  app::Phases phases = app::realPhases(machine, session);
  Nanos gameStart{0};
  bool gameOver = false;
  phases.setUpGame = [&, setUp = phases.setUpGame] {
    gameStart = watch.now();
    setUp();
  };
  phases.runGame = [&, run = phases.runGame] {
    const auto outcome = run();
    gameOver = outcome == game::GameOutcome::GameOver;
    if (gameOver) {
      const auto& g = session.game;
      result.games.push_back(GameResult{g.score, g.skillLevel, g.speedSetting, g.level, gameStart,
                                        watch.now() - gameStart, ""});
    }
    return outcome;
  };
  phases.showGameOver = [&, show = phases.showGameOver] {
    const scores::HighScoreTable before = session.table;
    show();
    if (gameOver) result.games.back().name = addedName(before, session.table);
  };
  try {
    app::runDriver(phases);
  } catch (const machine::ProgramEnd&) {
    // How the program ended is the playback's to judge: its verdict says whether the recording was followed.
  }

  if (watch.firstClock()) result.seed = seedOfClock(*watch.firstClock());
  if (!watch.exceeded().empty()) {
    result.refusal = watch.exceeded();
  } else if (platform.cutBy()) {
    // Nothing in a playback cuts the headless platform but a stop signal of this process.
    result.interrupted = true;
  } else if (const auto& verdict = playback.verdict(); verdict && verdict->how == ExitStatus::BadInput) {
    result.refusal = verdict->message;
  } else if (result.games.empty()) {
    result.refusal = verdict ? "no game reached its end in the recording (" + verdict->message + ")"
                             : std::string("no game reached its end in the recording");
  }
  if (!result.refusal.empty()) result.games.clear();
  return result;
}

}  // namespace leaper::board
