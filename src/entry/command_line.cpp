// Reading the Linux binary's command line.
#include "entry/command_line.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "entry/display_name.hpp"
#include "platform/clock_option.hpp"
#include "platform/data_dir.hpp"
#include "platform/output_check.hpp"
#include "platform/record/playback.hpp"
#include "platform/script.hpp"
#include "scores/high_scores.hpp"

namespace leaper::entry {
namespace {

// The keys and where the score file lives, below the options.
std::string helpFooter() {
  const auto own = platform::playerDataDir();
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

// Loads the script (a playback's may only add dumps); a script refused is reported, naming its line.
bool loadRunScript(const std::string& path, bool playback, std::vector<platform::ScriptEvent>& script) {
  try {
    script = platform::loadScript(path);
    if (playback) platform::record::checkPlaybackScript(script);
    return true;
  } catch (const platform::ScriptError& e) {
    if (e.line() > 0)
      std::fprintf(stderr, "leaper: %s:%d: %s\n", path.c_str(), e.line(), e.what());
    else
      std::fprintf(stderr, "leaper: %s: %s\n", path.c_str(), e.what());
    return false;
  }
}

// The files the command line names, checked before anything starts: no output may be the same file as the score
// file, an input or another output, and every output named on the command line must be one that can be written.
std::optional<std::string> checkFiles(const std::string& scriptPath, const CommandLine& line) {
  using platform::NamedFile;
  const std::string scoreFile = scores::kHighScoreFileName;
  std::vector<NamedFile> files;
  // A playback never reads or writes the folder's table, but no output may eat it either, unless
  // --playback-scores names it on purpose.
  const bool playback = !line.playbackPath.empty();
  if (!(playback && !line.playbackScoresPath.empty() && platform::sameFile(line.playbackScoresPath, scoreFile)))
    files.push_back({"the score file", scoreFile, !playback});
  if (!scriptPath.empty()) files.push_back({"--script", scriptPath, false});
  if (playback) files.push_back({"--playback", line.playbackPath, false});
  const std::vector<NamedFile> outputs{{"--wav", line.wavPath, true},
                                       {"--record", line.recordPath, true},
                                       {"--playback-scores", line.playbackScoresPath, true}};
  for (const auto& output : outputs) {
    if (output.path.empty()) continue;
    if (const auto why = platform::cannotWrite(output.path)) return output.role + " " + output.path + ": " + *why;
    files.push_back(output);
  }
  for (const auto& event : line.window.script)
    if (!event.path.empty())
      files.push_back({"a dump of line " + std::to_string(event.line), event.path, true, "the script's dumps"});
  return platform::clashAmong(files);
}

}  // namespace

std::variant<CommandLine, int> readCommandLine(int argc, char** argv) {
  CLI::App cli{"Leaper: steer a frog across the road and the river into its five home bays.", "leaper"};
  // Wide enough that every option, with its value, stays on one line of the help, and narrow enough that the
  // descriptions, wrapped by hand, fit an 80-column terminal.
  cli.get_formatter()->column_width(35);
  cli.footer(helpFooter());
  cli.set_version_flag("--version", std::string("leaper ") + LEAPER_VERSION);
  CommandLine line;
  auto& window = line.window;
  std::string display = "colour";
  bool& headless = line.headless;
  std::string scriptPath;
  auto& clockAtZero = line.clockAtZero;
  auto& wavPath = line.wavPath;
  std::string dataDir;
  auto& recordPath = line.recordPath;
  auto& playbackPath = line.playbackPath;
  const CLI::Validator clockFormat(
      [&clockAtZero](std::string& text) {
        const auto t = platform::parseClockOption(text);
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
      cli.add_option("--playback-scores", line.playbackScoresPath,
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
    if (const auto failure = platform::enterDataDir(dataDir)) {
      std::fprintf(stderr, "leaper: %s\n", failure->c_str());
      return 2;
    }
  }

  window.display = displayNamed(display);
  if (!scriptPath.empty() && !loadRunScript(scriptPath, !playbackPath.empty(), window.script)) return 2;
  if (const auto refusal = checkFiles(scriptPath, line)) {
    std::fprintf(stderr, "leaper: %s\n", refusal->c_str());
    return 2;
  }
  return line;
}

}  // namespace leaper::entry
