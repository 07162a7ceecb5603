// The 8 x 8 glyphs of the text cells, and reading a cell back to its character.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace leaper::video {

// Eight rows of eight pixels, top row first, the leftmost pixel in bit 7.
using Glyph = std::array<std::uint8_t, 8>;

// The glyph of a code-page-437 character. 0, 32 (the space) and 255 are blank; every other glyph is its own.
const Glyph& glyphOf(std::uint8_t character);

// The character whose glyph exactly matches these rows; nullopt when none does. An all-blank cell is the space
// (never 0 or 255). The block elements 219-223 give nullopt: their shapes are also the line editor's cursor and
// the playfield's solid bands, which are not text.
std::optional<std::uint8_t> characterOfGlyph(const Glyph& rows);

}  // namespace leaper::video
