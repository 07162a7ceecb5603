// The PC's character set (code page 437) and the UTF-8 decoding that turns typed or scripted text into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace leaper::screen {

// The code point of the UTF-8 sequence that starts at `pos`, which moves past it; a malformed sequence gives
// nullopt and moves one byte on.
std::optional<char32_t> nextCodePoint(std::string_view utf8, std::size_t& pos);

// The code-page-437 character of a Unicode code point, where that page has one and the font draws it.
std::optional<std::uint8_t> cp437FromUnicode(char32_t codePoint);

}  // namespace leaper::screen
