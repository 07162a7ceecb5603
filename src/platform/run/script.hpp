// Script files: keystrokes, stick positions, dumps and `close` at given milliseconds since the start.
#pragma once

#include <chrono>
#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "machine/input/key_codes.hpp"

namespace leaper::platform::run {

struct ScriptEvent {
  enum class Kind { Key, Characters, Stick, Vram, Png, Text, Close };
  std::chrono::nanoseconds at{0};  // a whole number of milliseconds in a script file
  Kind kind = Kind::Key;
  input::Key key = input::Key::Enter;  // Kind::Key
  std::string characters{};              // Kind::Characters: typed one after another (code page 437, never empty)
  int x = 0, y = 0;                      // Kind::Stick
  std::string path;                      // the dumps
  int line = 0;                          // where it stands in the script
  bool isKeystroke() const { return kind == Kind::Key || kind == Kind::Characters; }
};

// A line of a script that cannot be read: its number and what is wrong.
class ScriptError : public std::runtime_error {
 public:
  ScriptError(int line, const std::string& what);
  int line() const { return line_; }

 private:
  int line_;
};

// The limits of a script: its size in bytes, and the characters of one quoted text.
inline constexpr std::size_t kMaxScriptBytes = 16 * 1024 * 1024;
// The latest time a script (or a recording) may name: large enough for any run, small enough that the time in
// nanoseconds, and any wait that follows it, stays far inside 64 bits.
inline constexpr long long kLatestMilliseconds = 1'000'000'000'000LL;
inline constexpr std::size_t kMaxTextCharacters = 64 * 1024;

// Reads at most kMaxScriptBytes; a longer script is a ScriptError of line 0.
std::vector<ScriptEvent> parseScript(std::istream& in);
// The same for a script's whole text (the browser build has it from the page, and no streams).
std::vector<ScriptEvent> parseScript(std::string_view script);
// Reads and parses a file; a file that cannot be read is a ScriptError of line 0.
std::vector<ScriptEvent> loadScript(const std::string& path);

}  // namespace leaper::platform::run
