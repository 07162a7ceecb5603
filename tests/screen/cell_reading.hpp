// Reading text cells back from a frame, for the tests of printing and the font.
#pragma once

#include <string>

#include "screen/font.hpp"
#include "screen/video_memory.hpp"

namespace leaper::testing {

// The 8 x 8 cell at (row, column) as glyph rows: a pixel of colour 3 is a set bit, colour 0 a clear one; any
// other colour gives nullopt, since printing writes only those two.
inline std::optional<screen::Glyph> cellGlyph(const screen::Frame& f, int row, int column) {
  screen::Glyph rows{};
  for (int r = 0; r < 8; ++r) {
    int bits = 0;
    for (int c = 0; c < 8; ++c) {
      const int colour = screen::pixelAt(f.vram, 8 * (column - 1) + c, 8 * (row - 1) + r);
      if (colour != 0 && colour != 3) return std::nullopt;
      bits = (bits << 1) | (colour == 3 ? 1 : 0);
    }
    rows[static_cast<std::size_t>(r)] = static_cast<std::uint8_t>(bits);
  }
  return rows;
}

// `count` cells of a row from `column`: read back by glyph on the graphics screen ('?' for a cell no glyph
// matches), straight from the character screen in text mode.
inline std::string cellText(const screen::Frame& f, int row, int column, int count) {
  std::string out;
  for (int c = column; c < column + count; ++c) {
    if (f.mode == screen::ScreenMode::Text) {
      out += static_cast<char>(f.chars[static_cast<std::size_t>((row - 1) * screen::kTextColumnsMax + c - 1)]);
      continue;
    }
    const auto glyph = cellGlyph(f, row, c);
    const auto character = glyph ? screen::characterOfGlyph(*glyph) : std::nullopt;
    out += character ? static_cast<char>(*character) : '?';
  }
  return out;
}

inline std::string rowText(const screen::Frame& f, int row) { return cellText(f, row, 1, f.textWidth); }

}  // namespace leaper::testing
