// The PC's character set (code page 437) and the UTF-8 decoding that turns typed or scripted text into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace leaper::input {

// The code point of the UTF-8 sequence that starts at `pos`, which moves past it; a malformed sequence gives
// nullopt and moves one byte on.
std::optional<char32_t> nextCodePoint(std::string_view utf8, std::size_t& pos);

// The code-page-437 character a typed Unicode code point gives: 32-126 and the whole upper half 128-255; nullopt
// for a code point the page does not have. The pictures the page shows for 1-31 and 127 are not typed as text,
// since those bytes are the keyboard's control codes (a typed note sign would be Enter): see cp437ControlOfPicture.
std::optional<std::uint8_t> cp437FromUnicode(char32_t codePoint);

// The control code (1-31, 127) whose picture in code page 437 is this code point; nullopt for any other.
std::optional<std::uint8_t> cp437ControlOfPicture(char32_t codePoint);

}  // namespace leaper::input
