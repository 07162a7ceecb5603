// Leaper's entry point: the command line, the choice of platform, and the exit status.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/driver.hpp"
#include "platform/clock_option.hpp"
#include "platform/data_dir.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/output_check.hpp"
#include "platform/posix_file_system.hpp"
#include "platform/record/run_inputs.hpp"
#include "platform/script.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "platform/stop_signals.hpp"
#include "scores/high_scores.hpp"
#include "screen/devices.hpp"
#include "screen/machine.hpp"
#include "screen/sound/wav_file.hpp"

namespace {

using leaper::screen::ExitStatus;

// Runs the program on a machine until endProgram; the way it ended becomes the exit status. A playback prints the
// final score of each game.
int play(leaper::screen::Machine& machine, bool printScores = false) {
  if (!printScores) return static_cast<int>(leaper::app::play(machine));
  return static_cast<int>(leaper::app::play(machine, [games = 0](const leaper::game::GameState& game) mutable {
    std::printf("game %d: score %.0f\n", ++games, static_cast<double>(game.score));
    std::fflush(stdout);
  }));
}

int writeWav(const std::string& path, const leaper::screen::Machine& machine, leaper::screen::Nanos end, int status) {
  if (path.empty()) return status;
  if (const auto why = leaper::screen::writeWavFile(path, machine.sound.timeline, end)) {
    std::fprintf(stderr, "leaper: cannot write the sound file %s: %s\n", path.c_str(), why->c_str());
    return status == 0 ? 2 : status;
  }
  return status;
}

// The keys and where the score file lives, below the options.
std::string helpFooter() {
  const auto own = leaper::platform::playerDataDir();
  return "Keys: K or J chooses the keyboard or a joystick; the cursor keys (or\n"
         "8 2 4 6) hop; Esc pauses; F10 or 1 aborts the game; digits and Enter\n"
         "answer the prompts, Y or N the question \"play again\"; Ctrl+Break (or\n"
         "Ctrl+C) ends the program while a line is typed; Alt+Enter: full screen;\n"
         "F12 writes a screenshot into the current folder.\n"
         "\n"
         "The top-ten table, leaper.SCO, is read at the start and written when a\n"
         "player declines another game. It is kept in the current folder, or in\n"
         "DIR with --data-dir DIR; --data-dir alone keeps it in the player's data\n"
         "folder, $XDG_DATA_HOME/leaper or else ~/.local/share/leaper" +
         (own ? " (here:\n" + own->string() + ")." : std::string(".")) +
         "\n\nScripts, exit statuses and files: see leaper(6).";
}

// The files the command line names, checked before anything starts: no output may be the same file as the score
// file, an input or another output, and every output named on the command line must be one that can be written.
std::optional<std::string> checkFiles(const std::string& scriptPath,
                                      const std::vector<leaper::platform::ScriptEvent>& script,
                                      const std::string& wavPath, const std::string& recordPath,
                                      const std::string& playbackPath, const std::string& playbackScoresPath) {
  using leaper::platform::NamedFile;
  const std::string scoreFile = leaper::scores::kHighScoreFileName;
  std::vector<NamedFile> files;
  // A playback never reads or writes the folder's table, but no output may eat it either, unless
  // --playback-scores names it on purpose.
  const bool playback = !playbackPath.empty();
  if (!(playback && !playbackScoresPath.empty() && leaper::platform::sameFile(playbackScoresPath, scoreFile)))
    files.push_back({"the score file", scoreFile, !playback});
  if (!scriptPath.empty()) files.push_back({"--script", scriptPath, false});
  if (playback) files.push_back({"--playback", playbackPath, false});
  const std::vector<NamedFile> outputs{
      {"--wav", wavPath, true}, {"--record", recordPath, true}, {"--playback-scores", playbackScoresPath, true}};
  for (const auto& output : outputs) {
    if (output.path.empty()) continue;
    if (const auto why = leaper::platform::cannotWrite(output.path)) return output.role + " " + output.path + ": " + *why;
    files.push_back(output);
  }
  for (const auto& event : script)
    if (!event.path.empty()) files.push_back({"a dump of line " + std::to_string(event.line), event.path, true});
  return leaper::platform::clashAmong(files);
}

}  // namespace

int main(int argc, char** argv) try {
  CLI::App cli{"Leaper: steer a frog across the road and the river into its five home bays.", "leaper"};
  // Wide enough that every option, with its value, stays on one line of the help, and narrow enough that the
  // descriptions, wrapped by hand, fit an 80-column terminal.
  cli.get_formatter()->column_width(35);
  cli.footer(helpFooter());
  cli.set_version_flag("--version", std::string("leaper ") + LEAPER_VERSION);
  leaper::platform::sdl::WindowOptions window;
  std::string display = "colour";
  bool headless = false;
  std::string scriptPath;
  leaper::screen::TimeOfDay clockAtZero{};
  std::string wavPath;
  std::string dataDir;
  std::string recordPath, playbackPath, playbackScoresPath;
  const CLI::Validator clockFormat(
      [&clockAtZero](std::string& text) {
        const auto t = leaper::platform::parseClockOption(text);
        if (!t) return std::string("wants HH:MM:SS or HH:MM:SS.hh, not '") + text + "'";
        clockAtZero = *t;
        return std::string();
      },
      "", "");
  cli.add_option("--scale", window.scale, "Window scale 1-16 (default: the largest\nthat fits, at most 5)")
      ->type_name("N")
      ->check(CLI::Range(1, 16).description(""));
  cli.add_flag("--fullscreen", window.fullscreen, "Start in full screen (Alt+Enter toggles)");
  cli.add_flag("--square-pixels", window.squarePixels, "Square pixels, not the monitor's 4:3 picture");
  cli.add_flag("--mute", window.mute, "No sound from the device; timing and --wav\nstay unchanged");
  cli.add_option("--volume", window.volume, "Loudness 0-100 (default 50)")->type_name("N")->check(CLI::Range(0, 100).description(""));
  cli.add_option("--display", display, "What the start-up display check finds\n(default colour)")
      ->type_name("colour|mono|mono-only")
      ->check(CLI::IsMember({"colour", "mono", "mono-only"}).description(""));
  auto* dataDirOption =
      cli.add_option("--data-dir", dataDir,
                     "Work in DIR, made if missing: the score file\nand relative paths are found there; without\n"
                     "DIR, in the player's data folder (see below)")
          ->type_name("[DIR]")
          ->expected(0, 1);
  cli.add_flag("--headless", headless, "No window and no sound device, virtual\ntime; needs --script or --playback");
  auto* scriptOption =
      cli.add_option("--script", scriptPath, "Keystrokes and other events at given\nmilliseconds (see leaper(6))")
          ->type_name("FILE");
  auto* clockOption = cli.add_option_function<std::string>(
                             "--clock", [](const std::string&) {},
                             "Headless only: the time of day at virtual\ntime 0 (default 00:00:00.00)")
                          ->type_name("HH:MM:SS[.hh]")
                          ->check(clockFormat);
  auto* wavOption =
      cli.add_option("--wav", wavPath, "Write the run's sound to a WAV file\n(48 kHz, mono, 16 bit)")->type_name("FILE");
  auto* recordOption = cli.add_option("--record", recordPath, "Write the run's inputs to a recording")->type_name("FILE");
  auto* playbackOption =
      cli.add_option("--playback", playbackPath, "Play a recording back exactly; a --script\nmay add dumps")
          ->type_name("FILE");
  auto* playbackScoresOption =
      cli.add_option("--playback-scores", playbackScoresPath,
                     "With --playback: write the table the played\nrun saved to FILE (by default nowhere)")
          ->type_name("FILE");
  try {
    cli.parse(argc, argv);
    // An empty FILE would otherwise read as no option at all: no script, or no sound file at the end.
    for (const auto* option : {scriptOption, wavOption, recordOption, playbackOption, playbackScoresOption})
      if (option->count() > 0 && option->as<std::string>().empty())
        throw CLI::ValidationError(option->get_name(), "needs a file name");
    if (recordOption->count() > 0 && playbackOption->count() > 0)
      throw CLI::ValidationError("--record", "cannot be given with --playback");
    if (playbackScoresOption->count() > 0 && playbackOption->count() == 0)
      throw CLI::ValidationError("--playback-scores", "needs --playback FILE");
    if (headless && scriptPath.empty() && playbackPath.empty())
      throw CLI::ValidationError("--headless", "needs --script FILE or --playback FILE");
    for (const char* name : {"--clock", "--display"})
      if (!playbackPath.empty() && cli.count(name) > 0)
        throw CLI::ValidationError(name, "comes from the recording in a playback");
    if (clockOption->count() > 0 && !headless) throw CLI::ValidationError("--clock", "is for headless runs only");
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "leaper: %s\nTry leaper --help.\n", e.what());
    return 2;
  }

  // Before anything else, so that the score file, the script, its dumps and the sound file are all found there.
  if (dataDirOption->count() > 0) {
    if (const auto failure = leaper::platform::enterDataDir(dataDir)) {
      std::fprintf(stderr, "leaper: %s\n", failure->c_str());
      return 2;
    }
  }

  window.display = display == "mono"        ? leaper::screen::StartupDisplay::Mono
                   : display == "mono-only" ? leaper::screen::StartupDisplay::MonoOnly
                                            : leaper::screen::StartupDisplay::Colour;
  if (!scriptPath.empty()) {
    try {
      window.script = leaper::platform::loadScript(scriptPath);
      if (!playbackPath.empty()) leaper::platform::record::checkPlaybackScript(window.script);
    } catch (const leaper::platform::ScriptError& e) {
      if (e.line() > 0)
        std::fprintf(stderr, "leaper: %s:%d: %s\n", scriptPath.c_str(), e.line(), e.what());
      else
        std::fprintf(stderr, "leaper: %s: %s\n", scriptPath.c_str(), e.what());
      return 2;
    }
  }

  if (const auto refusal = checkFiles(scriptPath, window.script, wavPath, recordPath, playbackPath, playbackScoresPath)) {
    std::fprintf(stderr, "leaper: %s\n", refusal->c_str());
    return 2;
  }

  std::optional<leaper::platform::record::RecordingFiles> recording;
  try {
    recording.emplace(recordPath, playbackPath, LEAPER_VERSION);
  } catch (const leaper::platform::record::RecordingError& e) {
    std::fprintf(stderr, "leaper: %s\n", e.what());
    return 2;
  }

  // SIGINT, SIGTERM and SIGHUP are blocked in every thread; the platforms look for them while they wait and end the run
  // as if the window had been closed.
  leaper::platform::blockStopSignals();

  // What the platform's threads share with the game, built before both.
  leaper::screen::Devices devices;
  devices.tones.keepHistory(!wavPath.empty());
  leaper::platform::PosixFileSystem fileSystem;
  try {
    if (headless) {
      leaper::platform::headless::HeadlessPlatform platform(
          devices, leaper::platform::headless::HeadlessOptions{clockAtZero, window.display, std::move(window.script)});
      leaper::platform::record::RunInputs inputs(platform, fileSystem, *recording);
      leaper::screen::Machine machine(inputs.host(), devices, inputs.fileSystem(), inputs.keySource());
      int status = play(machine, inputs.playingBack());
      // A cut due at the very instant the program ended by itself still decides the status.
      if (const auto cut = platform.cutBy(); cut && status == static_cast<int>(ExitStatus::OwnExit))
        status = static_cast<int>(*cut);
      // Why the run was cut short (an unwritable dump, `close`, no key left, a signal) goes to the terminal.
      if (platform.cutBy()) std::fprintf(stderr, "leaper: %s\n", platform.cutReason().c_str());
      status = inputs.keepPlayedTable(leaper::scores::kHighScoreFileName, playbackScoresPath, inputs.conclude(status));
      return writeWav(wavPath, machine, platform.clock(), status);
    }
    leaper::platform::sdl::SdlPlatform platform(devices, window);
    leaper::platform::record::RunInputs inputs(platform, fileSystem, *recording);
    leaper::screen::Machine machine(inputs.host(), devices, inputs.fileSystem(), inputs.keySource());
    int status = 0;
    platform.run([&] { status = play(machine, inputs.playingBack()); });
    status = inputs.keepPlayedTable(leaper::scores::kHighScoreFileName, playbackScoresPath, inputs.conclude(status));
    return writeWav(wavPath, machine, platform.now(), status);
  } catch (const std::bad_alloc&) {
    throw;  // said plainly below
  } catch (const std::exception& e) {
    std::fprintf(stderr, "leaper: %s\n", e.what());
    return 1;
  }
} catch (const std::bad_alloc&) {
  std::fputs("leaper: out of memory\n", stderr);
  return 1;
}
