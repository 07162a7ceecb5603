// The line editor: a prompt, then a line typed with echo and the editing keys.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace leaper::machine {
class Machine;
}

namespace leaper::input {

// The longest line the line editor takes.
inline constexpr std::size_t kMaxLineLength = 255;

// Prints the prompt (and "? " unless noQuestionMark), lets the player type a line and returns it (code page 437
// bytes); unless stayOnLine, a line end follows the Enter.
std::string inputLine(machine::Machine& m, std::string_view prompt, bool noQuestionMark, bool stayOnLine = false);

}  // namespace leaper::input
