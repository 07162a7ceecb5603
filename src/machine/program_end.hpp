// How a run ends: the exit status, and the two exceptions that carry a run's end to where it is handled.
#pragma once

#include <string>

namespace leaper::machine {

// How a run ended; main turns it into the exit status.
enum class ExitStatus : int {
  OwnExit = 0,   // exit A, exit B, Ctrl-Break in the line editor
  Fatal = 1,     // a run error's fatal report
  BadInput = 2,  // a bad command line or script, an unwritable dump
  Cut = 3,       // ended from outside: window closed, signal, `close`, a script with no key left
};

// Thrown by endProgram once its steps are done; unwinds to main so destructors finish threads and files.
struct ProgramEnd {
  ExitStatus how;
};

// Thrown by the platform out of a wait when the run is ended from outside (or a dump cannot be written);
// the driver answers it with endProgram.
struct Interruption {
  ExitStatus how;
  std::string reason;
};

}  // namespace leaper::machine
