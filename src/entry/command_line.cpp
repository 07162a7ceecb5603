// Reading the Linux binary's command line.
#include "entry/command_line.hpp"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entry/display_name.hpp"
#include "platform/run/clock_option.hpp"
#include "platform/files/data_dir.hpp"
#include "platform/run/output_check.hpp"
#include "platform/record/playback.hpp"
#include "platform/run/script.hpp"
#include "scores/high_scores.hpp"

namespace leaper::entry {
namespace {

// The keys and where the score file lives, below the options.
std::string helpFooter() {
  const auto own = platform::files::playerDataDir();
  return "Keys: K or J chooses the keyboard or a joystick; the cursor keys (or\n"
         "8 2 4 6) hop; Esc pauses; F10 or 1 aborts the game; digits and Enter\n"
         "answer the prompts, Y or N the question \"play again\"; Ctrl+Break (or\n"
         "Ctrl+C) ends the program while a line is typed; Alt+Enter: full screen;\n"
         "F12 writes a screenshot into the current folder; F11 mutes the sound,\n"
         "Ctrl+Page Up and Ctrl+Page Down make it louder or softer (kept in\n"
         "$XDG_CONFIG_HOME/leaper/settings). A game controller answers every\n"
         "prompt too.\n"
         "\n"
         "The top-ten table, leaper.SCO, is read at the start and written when a\n"
         "player declines another game. It is kept in the current folder, or in\n"
         "DIR with --data-dir DIR; --data-dir alone keeps it in the player's data\n"
         "folder, $XDG_DATA_HOME/leaper or else ~/.local/share/leaper" +
         (own ? " (here:\n" + own->string() + ")." : std::string(".")) +
         "\n\nScripts, exit statuses and files: see leaper(6).";
}

// Loads the script (a playback's may only add dumps); a script refused is reported, naming its line.
bool loadRunScript(const std::string& path, bool playback, std::vector<platform::run::ScriptEvent>& script) {
  try {
    script = platform::run::loadScript(path);
    if (playback) platform::record::checkPlaybackScript(script);
    return true;
  } catch (const platform::run::ScriptError& e) {
    if (e.line() > 0)
      std::fprintf(stderr, "leaper: %s:%d: %s\n", path.c_str(), e.line(), e.what());
    else
      std::fprintf(stderr, "leaper: %s: %s\n", path.c_str(), e.what());
    return false;
  }
}

// The files the command line names, checked before anything starts: no output may be the same file as the score
// file, an input or another output, every output named on the command line must be one that can be written, and
// no output (a dump either) may be a file that is no regular one, such as a FIFO, which would wait for a reader.
std::optional<std::string> checkFiles(const std::string& scriptPath, const CommandLine& line) {
  using platform::run::NamedFile;
  const std::string scoreFile = scores::kHighScoreFileName;
  std::vector<NamedFile> files;
  // A playback never reads or writes the folder's table, and no output may eat it either: the table it saved
  // replacing the folder's would drop the folder's own entries unasked.
  const bool playback = !line.playbackPath.empty();
  files.push_back({"the score file", scoreFile, !playback});
  if (!scriptPath.empty()) files.push_back({"--script", scriptPath, false});
  if (playback) files.push_back({"--playback", line.playbackPath, false});
  const std::vector<NamedFile> outputs{{"--wav", line.wavPath, true},
                                       {"--record", line.recordPath, true},
                                       {"--playback-scores", line.playbackScoresPath, true}};
  for (const auto& output : outputs) {
    if (output.path.empty()) continue;
    if (const auto why = platform::run::cannotWrite(output.path)) return output.role + " " + output.path + ": " + *why;
    files.push_back(output);
  }
  for (const auto& event : line.window.script) {
    if (event.path.empty()) continue;
    const std::string role = "a dump of line " + std::to_string(event.line);
    if (const auto why = platform::run::notAnOutput(event.path)) return role + " " + event.path + ": " + *why;
    files.push_back({role, event.path, true, "the script's dumps"});
  }
  return platform::run::clashAmong(files);
}

// A whole number written in decimal digits alone, within [low, high]; nullopt for anything else.
std::optional<int> wholeNumberIn(std::string_view text, int low, int high) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
  return value;
}

// An option that takes a value, read as text: what it wants, which its refusal says whether the value is missing
// or cannot be taken, and the reading that takes the value into the command line (false: it cannot).
struct ValueOption {
  CLI::Option* option;
  std::string text;
  std::string wants;
  std::function<bool(const std::string&)> take;
};

// A refusal of the command line in its own words: "--scale needs a whole number from 1 to 16, not 'abc'".
[[noreturn]] void refuse(const std::string& option, const std::string& says) {
  throw CLI::ValidationError(option + " " + says);
}

// The parser, and the options that take a value as text. Every option with a value takes it as text, zero or one
// word, so that a missing value and a malformed one are refused alike, by the option's own message, rather than in
// the parser's words. Each is held on its own, so that the text the parser writes into stays where it is while
// more are added.
class Options {
 public:
  Options() : cli("Leaper: steer a frog across the road and the river into its five home bays.", "leaper") {
    // Wide enough that every option, with its value, stays on one line of the help, and narrow enough that the
    // descriptions, wrapped by hand, fit an 80-column terminal.
    cli.get_formatter()->column_width(35);
    cli.footer(helpFooter());
    cli.set_version_flag("--version", std::string("leaper ") + LEAPER_VERSION);
  }

  CLI::Option* value(const std::string& name, const std::string& typeName, const std::string& help, std::string wants,
                     std::function<bool(const std::string&)> take) {
    auto& v = *values_.emplace_back(
        std::make_unique<ValueOption>(ValueOption{nullptr, {}, std::move(wants), std::move(take)}));
    v.option = cli.add_option(name, v.text, help)->type_name(typeName)->expected(0, 1);
    return v.option;
  }

  // After the parse: each value given is taken, or the command line is refused.
  void takeValues() const {
    for (const auto& v : values_) {
      if (v->option->count() == 0) continue;
      if (v->text.empty()) refuse(v->option->get_name(), "needs " + v->wants);
      if (!v->take(v->text)) refuse(v->option->get_name(), "needs " + v->wants + ", not '" + v->text + "'");
    }
  }

  CLI::App cli;

 private:
  std::vector<std::unique_ptr<ValueOption>> values_;
};

// The takings of a value: a whole number within [low, high], or a file name.
std::function<bool(const std::string&)> number(int& into, int low, int high) {
  return [&into, low, high](const std::string& text) {
    const auto n = wholeNumberIn(text, low, high);
    if (n) into = *n;
    return n.has_value();
  };
}
std::function<bool(const std::string&)> fileName(std::string& into) {
  return [&into](const std::string& text) {
    into = text;
    return !text.empty();
  };
}

// The command line as parsed, before the data folder is entered and the files are looked at: what the options
// wrote, and the options whose presence the checks ask about.
struct Parsed {
  CommandLine line;
  std::string display = "colour";
  std::string scriptPath;
  std::string dataDir;
  CLI::Option* dataDirOption = nullptr;
  CLI::Option* clockOption = nullptr;
  CLI::Option* recordOption = nullptr;
  CLI::Option* playbackOption = nullptr;
  CLI::Option* playbackScoresOption = nullptr;
  CLI::Option* speedOption = nullptr;
  CLI::Option* volumeOption = nullptr;
};

// What the window looks and sounds like, and what the display check finds.
void addWindowOptions(Options& options, Parsed& p) {
  auto& window = p.line.window;
  options.value("--scale", "N", "Window scale 1-16 (default: the largest\nthat fits, at most 5)",
                "a whole number from 1 to 16", number(window.scale, 1, 16));
  options.cli.add_flag("--fullscreen", window.fullscreen, "Start in full screen (Alt+Enter toggles)");
  options.cli.add_flag("--square-pixels", window.squarePixels, "Square pixels, not the monitor's 4:3 picture");
  options.cli.add_flag("--mute", window.mute, "No sound from the device; timing and --wav\nstay unchanged");
  p.volumeOption = options.value("--volume", "N", "Loudness 0-100 (default 50)", "a whole number from 0 to 100",
                                 number(window.volume, 0, 100));
  options.cli.add_flag("--verbose", window.verbose,
                       "Let the sound and video libraries' own\nmessages through to the terminal");
  options.value("--display", "colour|mono|mono-only", "What the start-up display check finds\n(default colour)",
                "colour, mono or mono-only", [&p](const std::string& text) {
                  p.display = text;
                  return text == "colour" || text == "mono" || text == "mono-only";
                });
}

// Where the run works, what drives it and what it leaves behind.
void addRunOptions(Options& options, Parsed& p) {
  auto& line = p.line;
  p.dataDirOption =
      options.cli
          .add_option("--data-dir", p.dataDir,
                      "Work in DIR, made if missing: the score file\nand relative paths are found there; without\n"
                      "DIR, in the player's data folder (see below)")
          ->type_name("[DIR]")
          ->expected(0, 1);
  options.cli.add_flag("--headless", line.headless,
                       "No window and no sound device, virtual\ntime; needs --script or --playback");
  options.value("--script", "FILE", "Keystrokes and other events at given\nmilliseconds (see leaper(6))",
                "a file name", fileName(p.scriptPath));
  p.clockOption = options.value("--clock", "HH:MM:SS[.hh]",
                                "Headless only: the time of day at virtual\ntime 0 (default 00:00:00.00)",
                                "a time of day, HH:MM:SS or HH:MM:SS.hh", [&line](const std::string& text) {
                                  const auto t = platform::run::parseClockOption(text);
                                  if (t) line.clockAtZero = *t;
                                  return t.has_value();
                                });
  options.value("--wav", "FILE", "Write the run's sound to a WAV file\n(48 kHz, mono, 16 bit)", "a file name",
                fileName(line.wavPath));
  p.recordOption = options.value("--record", "FILE", "Write the run's inputs to a recording", "a file name",
                                 fileName(line.recordPath));
  p.playbackOption = options.value("--playback", "FILE", "Play a recording back exactly; a --script\nmay add dumps",
                                   "a recording's file name", fileName(line.playbackPath));
  p.speedOption = options.value("--speed", "N", "With --playback in the window: watch it N\ntimes as fast (1-64), without sound",
                                "a whole number from 1 to 64", number(line.window.pace, 1, 64));
  options.cli.add_flag("--scores", line.printScores,
                       "Print the top ten kept in the score file\n(with --data-dir, that folder's) and end");
  p.playbackScoresOption =
      options.value("--playback-scores", "FILE",
                    "With --playback: write the table the played\nrun saved to FILE (by default nowhere)",
                    "a file name", fileName(line.playbackScoresPath));
}

// The options that cannot go together, or need another.
void checkCombinations(const Options& options, const Parsed& p) {
  const auto& line = p.line;
  if (p.recordOption->count() > 0 && p.playbackOption->count() > 0)
    refuse("--record", "cannot be given with --playback");
  if (p.playbackScoresOption->count() > 0 && p.playbackOption->count() == 0)
    refuse("--playback-scores", "needs --playback FILE");
  if (line.headless && p.scriptPath.empty() && line.playbackPath.empty())
    refuse("--headless", "needs --script FILE or --playback FILE");
  for (const char* name : {"--clock", "--display"})
    if (!line.playbackPath.empty() && options.cli.count(name) > 0)
      refuse(name, "comes from the recording in a playback");
  if (p.clockOption->count() > 0 && !line.headless) refuse("--clock", "is for headless runs only");
  if (p.speedOption->count() > 0 && line.playbackPath.empty()) refuse("--speed", "needs --playback FILE");
  if (p.speedOption->count() > 0 && line.headless)
    refuse("--speed", "is for the window: a headless playback runs as fast as it can");
  if (line.printScores && (line.headless || !p.scriptPath.empty() || !line.playbackPath.empty() ||
                           !line.recordPath.empty() || !line.wavPath.empty()))
    refuse("--scores", "prints the table and plays nothing: it goes with no run option but --data-dir");
}

// What the parsed line asks of the file system, in order: the data folder entered (before anything else, so that
// the score file, the script, its dumps and the sound file are all found there), the script loaded and the files
// checked against one another. The exit status when one of them refuses the run.
std::optional<int> settle(Parsed& p) {
  if (p.dataDirOption->count() > 0) {
    if (const auto failure = platform::files::enterDataDir(p.dataDir)) {
      std::fprintf(stderr, "leaper: %s\n", failure->c_str());
      return 2;
    }
  }
  // Every relative path, the score file's among them, is in the working folder: one that is gone (removed while
  // the shell was in it) is refused before anything starts.
  if (const auto failure = platform::files::checkWorkingFolder()) {
    std::fprintf(stderr, "leaper: %s\n", failure->c_str());
    return 2;
  }
  auto& line = p.line;
  line.window.display = displayNamed(p.display);
  if (!p.scriptPath.empty() && !loadRunScript(p.scriptPath, !line.playbackPath.empty(), line.window.script)) return 2;
  if (const auto refusal = checkFiles(p.scriptPath, line)) {
    std::fprintf(stderr, "leaper: %s\n", refusal->c_str());
    return 2;
  }
  return std::nullopt;
}

}  // namespace

std::variant<CommandLine, int> readCommandLine(int argc, char** argv) {
  Options options;
  Parsed parsed;
  addWindowOptions(options, parsed);
  addRunOptions(options, parsed);
  try {
    options.cli.parse(argc, argv);
    options.takeValues();
    checkCombinations(options, parsed);
  } catch (const CLI::CallForHelp& e) {
    return options.cli.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return options.cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "leaper: %s\nTry leaper --help.\n", e.what());
    return 2;
  }
  if (const auto status = settle(parsed)) return *status;
  parsed.line.volumeGiven = parsed.volumeOption->count() > 0;
  return std::move(parsed.line);
}

}  // namespace leaper::entry
