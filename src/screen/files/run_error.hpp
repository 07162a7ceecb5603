// Run errors of the services, the way a run ends, and the two rules that turn the game's reals into whole numbers.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace leaper::screen {

// The codes the services raise.
enum class ErrorCode : int {
  IllegalFunctionCall = 5,
  Overflow = 6,
  BadFileNumber = 52,
  FileNotFound = 53,
  BadFileMode = 54,
  FileAlreadyOpen = 55,
  DeviceIoError = 57,
  DiskFull = 61,
  InputPastEnd = 62,
  BadFileName = 64,
  TooManyFiles = 67,
  DiskWriteProtect = 70,
  DiskNotReady = 71,
  DiskMediaError = 72,
};

// The fixed message of a code ("Illegal function call" for 5, ...).
std::string_view errorMessage(ErrorCode code);

// A failure reported by a service. The line is the source line that raised it: it identifies the place of the
// failure in the fatal report. (The compilers' line builtin serves where std::source_location is not available.)
class RunError : public std::runtime_error {
 public:
  explicit RunError(ErrorCode code, int line = __builtin_LINE());
  ErrorCode code() const { return code_; }
  std::string_view message() const { return errorMessage(code_); }
  int line() const { return line_; }
  // The file the failure concerns, for the report on the terminal; empty for the others.
  const std::string& file() const { return file_; }
  RunError& about(std::string file) {
    file_ = std::move(file);
    return *this;
  }
  // Why the system refused, for the report on the terminal ("cannot create it: no space left"); empty when the
  // failure is the game's own.
  const std::string& reason() const { return reason_; }
  RunError& because(std::string reason) {
    reason_ = std::move(reason);
    return *this;
  }

 private:
  ErrorCode code_;
  int line_;
  std::string file_;
  std::string reason_;
};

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

// The nearest whole number, halves away from zero; outside -32768 ... 32767 it raises Overflow.
int roundToInteger(double x, int line = __builtin_LINE());

// The largest whole number not above x.
int floorOf(double x, int line = __builtin_LINE());

}  // namespace leaper::screen
