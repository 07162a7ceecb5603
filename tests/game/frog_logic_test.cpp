// The frog's pure rules: the hop plan and the footing tests on hand-built blocks.
#include <gtest/gtest.h>

#include "game/frog.hpp"
#include "game/playfield.hpp"

namespace leaper::game {
namespace {

TEST(PlanMove, HopsWithinTheAllowedColumnsAndRows) {
  struct Case {
    int x, row, key, nextX, nextRow;
  };
  const Case cases[] = {
      {120, 12, 0, 120, 12},    {120, 12, 56, 120, 11},  {120, 12, 50, 120, 12},  {120, 11, 50, 120, 12},
      {120, 1, 56, 120, 0},     {16, 5, 52, 0, 5},       {8, 5, 52, 8, 5},        {0, 5, 52, 0, 5},
      {216, 5, 54, 232, 5},     {224, 5, 54, 224, 5},    {232, 5, 54, 232, 5},    {120, 5, 120, 120, 5},
      {120, 5, 49, 120, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "x " << c.x << " row " << c.row << " key " << c.key);
    GameState g;
    g.frogX = c.x;
    g.frogRow = c.row;
    g.keyCode = c.key;
    g.nextX = -99;
    g.nextRow = -99;
    planMove(g);
    EXPECT_EQ(g.nextX, c.nextX);
    EXPECT_EQ(g.nextRow, c.nextRow);
  }
}

// A 14 x 11 capture with something drawn in the left part of `left` rows and the right part of `right` rows.
video::PixelBlock blockWith(int left, int right, std::uint8_t leftByte = 0x80, std::uint8_t rightByte = 0x04) {
  video::PixelBlock b(48);
  auto* d = b.data();
  d[0] = 28;
  d[2] = 11;
  for (int k = 0; k < 11; ++k) {
    if (k < left) d[4 + 4 * k] = leftByte;
    if (k >= 11 - right) d[4 + 4 * k + 3] = rightByte;
  }
  return b;
}

TEST(Footing, CountsRowsUnderEachHalfOfTheFrog) {
  struct Case {
    int left, right;
    bool river, road;
  };
  const Case cases[] = {
      {0, 0, false, true}, {4, 4, true, false},  {4, 3, false, false}, {3, 4, false, false},
      {11, 11, true, false}, {11, 0, false, false}, {0, 1, false, false}, {5, 7, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.left << " + " << c.right);
    const auto b = blockWith(c.left, c.right);
    const Support s = footingSupport(b);
    EXPECT_EQ(s.left, c.left);
    EXPECT_EQ(s.right, c.right);
    for (int row = 1; row <= 5; ++row) EXPECT_EQ(hasFooting(b, row), c.river) << "river row " << row;
    for (int row = 7; row <= 11; ++row) EXPECT_EQ(hasFooting(b, row), c.road) << "road row " << row;
    for (int row : {6, 12}) EXPECT_TRUE(hasFooting(b, row)) << "strip row " << row;
  }
}

TEST(Footing, AnyColourCountsAndTheHeaderWordsDoNot) {
  // One pixel of colour 1 in the last column of the last row is enough to be hit on the road.
  auto b = blockWith(0, 0);
  EXPECT_TRUE(spotIsClear(b));
  b.data()[4 + 4 * 10 + 3] = 0x10;
  EXPECT_FALSE(spotIsClear(b));
  EXPECT_FALSE(hasFooting(b, 9));
  // Each colour counts as footing in either half.
  for (int colourBits : {0x40, 0x80, 0xC0}) {
    const auto c = blockWith(4, 4, static_cast<std::uint8_t>(colourBits), static_cast<std::uint8_t>(colourBits >> 2));
    EXPECT_TRUE(hasFooting(c, 3)) << int(colourBits);
  }
}

TEST(LaneSteps, CarryTheFrogWithItsRowAndFaceTheCars) {
  GameState g;
  setLaneSteps(g);
  EXPECT_EQ(g.laneStep, (std::array<int, 13>{0, 8, -8, 16, -8, 16, 0, 8, 0, -8, 16, -16, -8}));
}

}  // namespace
}  // namespace leaper::game
