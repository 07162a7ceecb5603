// The font: every printable character has a glyph of its own, and a cell reads back to its character.
#include <gtest/gtest.h>

#include <map>

#include "screen/video/font.hpp"

namespace leaper::screen {
namespace {

bool blank(const Glyph& g) {
  for (auto row : g)
    if (row != 0) return false;
  return true;
}

TEST(FontGlyphs, EveryPrintableCharacterHasADistinctGlyphThatReadsBack) {
  // Keyed by the drawing, so a second character with the same glyph is not inserted and `where`
  // still points to the first, which the failure message names.
  std::map<Glyph, int> seen;
  for (int c = 32; c <= 126; ++c) {
    SCOPED_TRACE(static_cast<char>(c));
    const Glyph& glyph = glyphOf(static_cast<std::uint8_t>(c));
    // Checked both ways: space must be empty, and no other printable character may be.
    EXPECT_EQ(blank(glyph), c == ' ');
    const auto [where, inserted] = seen.emplace(glyph, c);
    EXPECT_TRUE(inserted) << "same glyph as " << static_cast<char>(where->second);
    EXPECT_EQ(characterOfGlyph(glyph), std::optional<std::uint8_t>(static_cast<std::uint8_t>(c)));
  }
}

TEST(FontGlyphs, APatternOfNoGlyphReadsAsNothing) {
  EXPECT_EQ(characterOfGlyph(Glyph{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), std::nullopt);
  // A copy, so the flip leaves the font itself alone. Bit 0 of row 7 is the bottom right pixel:
  // one wrong pixel is enough for no match.
  Glyph almostA = glyphOf('A');
  almostA[7] ^= 0x01;
  EXPECT_EQ(characterOfGlyph(almostA), std::nullopt);
  // Codes without a drawing are blank too, yet an empty cell must read as space, not as code 0.
  EXPECT_EQ(characterOfGlyph(Glyph{}), std::optional<std::uint8_t>(' '));
}

TEST(FontGlyphs, CharactersWithoutADrawingAreBlank) {
  // 31 and 127 sit just outside the printable range 32 to 126; 0 and 255 are the ends of a byte.
  for (const int c : {0, 7, 31, 127, 200, 219, 255}) EXPECT_TRUE(blank(glyphOf(static_cast<std::uint8_t>(c)))) << c;
}

}  // namespace
}  // namespace leaper::screen
