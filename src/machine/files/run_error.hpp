// Run errors of the services: a code with its fixed message, and the place that raised it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "machine/files/raise_places.hpp"

namespace leaper::files {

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

// A failure reported by a service. The line is the number of the place that raised it (raise_places.hpp): it
// identifies the place of the failure in the fatal report.
class RunError : public std::runtime_error {
 public:
  RunError(ErrorCode code, RaisePlace place);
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

}  // namespace leaper::files
