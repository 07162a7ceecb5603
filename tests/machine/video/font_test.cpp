// The font: every character of the code page has a glyph of its own, a cell reads back to its character, and the
// box-drawing lines meet their neighbours.
#include <gtest/gtest.h>

#include <map>

#include "machine/video/font.hpp"

namespace leaper::video {
namespace {

bool blank(const Glyph& g) {
  for (auto row : g)
    if (row != 0) return false;
  return true;
}

bool isBlock(int c) { return c >= 219 && c <= 223; }

TEST(FontGlyphs, EveryCharacterHasADistinctGlyphThatReadsBack) {
  std::map<Glyph, int> seen;
  for (int c = 0; c <= 255; ++c) {
    SCOPED_TRACE(c);
    const Glyph& glyph = glyphOf(static_cast<std::uint8_t>(c));
    const bool blankCharacter = c == 0 || c == ' ' || c == 255;
    EXPECT_EQ(blank(glyph), blankCharacter);
    if (blankCharacter) {
      EXPECT_EQ(characterOfGlyph(glyph), std::optional<std::uint8_t>(' '));
      continue;
    }
    const auto [where, inserted] = seen.emplace(glyph, c);
    EXPECT_TRUE(inserted) << "same glyph as " << where->second;
    const auto expected = isBlock(c) ? std::nullopt : std::optional<std::uint8_t>(static_cast<std::uint8_t>(c));
    EXPECT_EQ(characterOfGlyph(glyph), expected);
  }
}

TEST(FontGlyphs, APatternOfNoGlyphReadsAsNothing) {
  EXPECT_EQ(characterOfGlyph(Glyph{0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}), std::nullopt);
  Glyph almostA = glyphOf('A');
  almostA[7] ^= 0x01;
  EXPECT_EQ(characterOfGlyph(almostA), std::nullopt);
  Glyph almostEAcute = glyphOf(130);
  almostEAcute[0] ^= 0x80;
  EXPECT_EQ(characterOfGlyph(almostEAcute), std::nullopt);
  EXPECT_EQ(characterOfGlyph(Glyph{}), std::optional<std::uint8_t>(' '));
}

// The solid cell is the line editor's cursor on a blank cell, its lower half the cursor in insert mode.
TEST(FontGlyphs, TheBlockElementsAreSolidAndReadAsNoCharacter) {
  const Glyph full{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const Glyph lower{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  const Glyph left{0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0};
  EXPECT_EQ(glyphOf(219), full);
  EXPECT_EQ(glyphOf(220), lower);
  EXPECT_EQ(glyphOf(221), left);
  for (int c = 219; c <= 223; ++c) EXPECT_EQ(characterOfGlyph(glyphOf(static_cast<std::uint8_t>(c))), std::nullopt);
}

// The line a box-drawing character sends out of each side of its cell: none, single or double.
enum Arm { N, S, D };

// The pixels of one edge, as a row of eight bits with the leftmost (or topmost) in bit 7.
std::uint8_t topEdge(const Glyph& g) { return g[0]; }
std::uint8_t bottomEdge(const Glyph& g) { return g[7]; }
std::uint8_t sideEdge(const Glyph& g, int column) {
  std::uint8_t bits = 0;
  for (int r = 0; r < 8; ++r) bits = static_cast<std::uint8_t>((bits << 1) | ((g[r] >> (7 - column)) & 1));
  return bits;
}

// A single line crosses an edge at pixel 3, a double one at pixels 2 and 4: the same on every side, so any two
// neighbours whose facing arms agree join without a gap or a step.
std::uint8_t edgeOf(Arm arm) { return arm == N ? 0x00 : arm == S ? 0x10 : 0x28; }

TEST(FontGlyphs, BoxDrawingLinesReachTheEdgesWhereTheyJoin) {
  struct Box {
    int character;
    Arm up, right, down, left;
  };
  const Box boxes[] = {
      {179, S, N, S, N}, {180, S, N, S, S}, {181, S, N, S, D}, {182, D, N, D, S}, {183, N, N, D, S},
      {184, N, N, S, D}, {185, D, N, D, D}, {186, D, N, D, N}, {187, N, N, D, D}, {188, D, N, N, D},
      {189, D, N, N, S}, {190, S, N, N, D}, {191, N, N, S, S}, {192, S, S, N, N}, {193, S, S, N, S},
      {194, N, S, S, S}, {195, S, S, S, N}, {196, N, S, N, S}, {197, S, S, S, S}, {198, S, D, S, N},
      {199, D, S, D, N}, {200, D, D, N, N}, {201, N, D, D, N}, {202, D, D, N, D}, {203, N, D, D, D},
      {204, D, D, D, N}, {205, N, D, N, D}, {206, D, D, D, D}, {207, S, D, N, D}, {208, D, S, N, S},
      {209, N, D, S, D}, {210, N, S, D, S}, {211, D, S, N, N}, {212, S, D, N, N}, {213, N, D, S, N},
      {214, N, S, D, N}, {215, D, S, D, S}, {216, S, D, S, D}, {217, S, N, N, S}, {218, N, S, S, N},
  };
  for (const Box& box : boxes) {
    SCOPED_TRACE(box.character);
    const Glyph& g = glyphOf(static_cast<std::uint8_t>(box.character));
    EXPECT_EQ(topEdge(g), edgeOf(box.up));
    EXPECT_EQ(bottomEdge(g), edgeOf(box.down));
    EXPECT_EQ(sideEdge(g, 0), edgeOf(box.left));
    EXPECT_EQ(sideEdge(g, 7), edgeOf(box.right));
  }
}

}  // namespace
}  // namespace leaper::video
