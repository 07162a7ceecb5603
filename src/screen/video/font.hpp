// The 8 x 8 glyphs of the text cells, and reading a cell back to its character.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace leaper::screen {

// Eight rows of eight pixels, top row first, the leftmost pixel in bit 7.
using Glyph = std::array<std::uint8_t, 8>;

// The glyph of a code-page-437 character; an all-blank glyph where none is drawn.
const Glyph& glyphOf(std::uint8_t character);

// The character whose glyph exactly matches these rows; nullopt when none does. An all-blank cell is a space.
std::optional<std::uint8_t> characterOfGlyph(const Glyph& rows);

}  // namespace leaper::screen
