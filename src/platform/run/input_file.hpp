// Reading a file the command line names as an input (a script, a recording) whole, within a limit: a device
// that never ends, a pipe that nobody writes to or a folder cannot make the program wait or grow without end.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace leaper::platform::run {

// Why an input file cannot be read: the system's reason, or that it is larger than the limit.
class InputFileError : public std::runtime_error {
 public:
  InputFileError(bool tooLarge, const std::string& reason) : std::runtime_error(reason), tooLarge_(tooLarge) {}
  bool tooLarge() const { return tooLarge_; }

 private:
  bool tooLarge_;
};

// The file's bytes, at most `limit` of them. The open never blocks (a named pipe with no writer reads as empty);
// a folder is refused; anything that holds more than `limit` bytes is refused without reading further.
std::string readInputFile(const std::string& path, std::size_t limit);

}  // namespace leaper::platform::run
