// The Linux binary's command line: the options, read and checked, the data folder entered and the script loaded,
// so that everything a command line can be refused for is refused before the run.
#pragma once

#include <string>
#include <variant>

#include "platform/sdl/sdl_platform.hpp"
#include "machine/host.hpp"

namespace leaper::entry {

struct CommandLine {
  platform::sdl::WindowOptions window;  // with the display and the loaded script, which the headless run takes too
  bool headless = false;
  machine::TimeOfDay clockAtZero{};
  std::string wavPath;
  std::string recordPath;
  std::string playbackPath;
  std::string playbackScoresPath;  // a playback: where the table it saved goes (empty: nowhere)
  bool printScores = false;        // --scores: print the top ten kept in the score file, and play nothing
  bool volumeGiven = false;        // --volume was given: it stands over the player's settings
};

// The run the command line asks for, or the exit status when the program ends here: after the help or the
// version (0), or a command line, script or data folder refused with a message on standard error (2). A command
// line whose outputs would write over the score file, an input or one another, or cannot be written, is refused
// too.
std::variant<CommandLine, int> readCommandLine(int argc, char** argv);

}  // namespace leaper::entry
