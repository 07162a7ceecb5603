// The drawing services: the memory layout they write, clamping, the line rule, boxes, the flood fill, the
// drawing state they leave, and their refusal in text mode.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

#include "machine/expect_run_error.hpp"
#include "machine/machine.hpp"
#include "machine/video/graphics.hpp"
#include "machine/video/pixel_block.hpp"
#include "machine/video/text_output.hpp"
#include "support/headless_machine.hpp"

namespace leaper::video {
namespace {

using Points = std::set<std::pair<int, int>>;

// Each test gets its own machine, put into graphics mode before the body runs. Tests with several
// drawings call setScreenMode again between them, which clears the screen, so litPixels sees only
// the latest one.
class Drawing : public ::testing::Test {
 protected:
  Drawing() { setScreenMode(m, ScreenMode::Graphics); }
  // Hands out a reference, so a test comparing the memory before and after a call has to copy it
  // into a VideoMemory first.
  const VideoMemory& vram() const { return m.display.state().vram; }
  // Every pixel that is not colour 0.
  Points litPixels() const {
    Points lit;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if (pixelAt(vram(), x, y) != 0) lit.emplace(x, y);
    return lit;
  }
  // The state is the point and colour the last drawing service left behind. Colour 0 pixels are
  // invisible to litPixels, so this also checks calls that light nothing.
  void expectState(int x, int y, int colour) const {
    EXPECT_EQ(m.graphics.pointX, x);
    EXPECT_EQ(m.graphics.pointY, y);
    EXPECT_EQ(m.graphics.drawColour, colour);
  }

  // Must stay declared before m, which is bound to a member of it during construction.
  testing::HeadlessMachine hm;
  machine::Machine& m = hm.machine;
};

TEST_F(Drawing, APixelLandsInItsBankByteAndBits) {
  // Four pixels share a byte, the leftmost in the top two bits; a line takes 80 bytes, and odd
  // lines start at byte 8192. So (5, 1) is byte 8192 + 5 / 4 = 8193 with shift 6 - 2 * (5 % 4) =
  // 4, and (319, 199) is 8192 + 99 * 80 + 79 = 16191 with shift 0.
  struct Case {
    int x, y;
    std::size_t byte;
    int shift;
  };
  for (const Case c : {Case{0, 0, 0, 6}, Case{319, 199, 16191, 0}, Case{5, 1, 8193, 4}, Case{4, 2, 81, 6}}) {
    SCOPED_TRACE(::testing::PrintToString(std::pair{c.x, c.y}));
    setScreenMode(m, ScreenMode::Graphics);
    plotPoint(m, c.x, c.y, 2);
    for (std::size_t i = 0; i < kVideoBytes; ++i)
      ASSERT_EQ(vram()[i], i == c.byte ? 2 << c.shift : 0) << "byte " << i;
  }
}

TEST_F(Drawing, FillBoxWritesWholeBytesAndLeavesTheRestOfTheLine) {
  fillBox(m, 0, 0, 319, 199, 2);
  // Columns 0 to 255 are exactly 64 bytes. Colour 1 in four pixels is 0x55 and colour 2 is 0xAA,
  // so a fill running one byte or one line too far shows against the background.
  fillBox(m, 0, 0, 255, 33, 1);
  for (int y = 0; y <= 34; ++y) {
    const std::size_t line = pixelOffset(0, y);
    for (std::size_t b = 0; b < kBytesPerLine; ++b)
      ASSERT_EQ(vram()[line + b], y <= 33 && b < 64 ? 0x55 : 0xAA) << "line " << y << " byte " << b;
  }
  expectState(255, 33, 1);
}

TEST_F(Drawing, BoxCornersInEitherOrderDrawTheSameOutline) {
  drawBox(m, 10, 20, 30, 25, 1);
  const Points forward = litPixels();
  // The box is 21 pixels wide and 6 high: two full rows, plus two sides of 4 that leave out the
  // corners already counted.
  EXPECT_EQ(forward.size(), 2u * 21 + 2u * 4);
  setScreenMode(m, ScreenMode::Graphics);
  drawBox(m, 30, 25, 10, 20, 1);
  EXPECT_EQ(litPixels(), forward);
  // The point left behind is the second corner as passed, not the larger of the two.
  expectState(10, 20, 1);
}

TEST_F(Drawing, CornersOffTheScreenAreMovedOntoItsEdge) {
  fillBox(m, -5, 10, 3, 12, 2);
  Points expected;
  for (int y = 10; y <= 12; ++y)
    for (int x = 0; x <= 3; ++x) expected.emplace(x, y);
  EXPECT_EQ(litPixels(), expected);
  EXPECT_EQ(pixelAt(vram(), 0, 10), 2);
  expectState(3, 12, 2);

  setScreenMode(m, ScreenMode::Graphics);
  // Both ends lie left of the screen and collapse onto column 0, giving one pixel. The state still
  // keeps the unclamped end, -1, and the colour is 3 when none is passed.
  drawLine(m, -5, 10, -1, 10);
  EXPECT_EQ(litPixels(), (Points{{0, 10}}));
  expectState(-1, 10, 3);

  setScreenMode(m, ScreenMode::Graphics);
  drawLine(m, 310, 500, 330, 500, 1);
  EXPECT_EQ(litPixels(), (Points{{310, 199}, {311, 199}, {312, 199}, {313, 199}, {314, 199}, {315, 199},
                                 {316, 199}, {317, 199}, {318, 199}, {319, 199}}));
}

// Unlike a line's ends, a single point is not pulled onto the edge: it is dropped, yet its
// coordinates and colour are still recorded.
TEST_F(Drawing, PlotPointOffTheScreenDrawsNothingButMovesTheState) {
  plotPoint(m, 10, 10, 1);
  plotPoint(m, 400, 50);
  EXPECT_EQ(litPixels(), (Points{{10, 10}}));
  expectState(400, 50, 3);
  plotPoint(m, -1, 0, 2);
  EXPECT_EQ(litPixels(), (Points{{10, 10}}));
  expectState(-1, 0, 2);
}

TEST_F(Drawing, LinesFollowTheErrorStepRule) {
  struct Case {
    int x1, y1, x2, y2;
    Points pixels;
  };
  // An exact half step rounds in the direction of travel, so a line and its reverse may differ:
  // from (0, 0) to (4, 2) the tie at x = 1 gives y = 1, while coming back it gives y = 0. The
  // pixels are compared as sets, so plotting order is not checked.
  const Case cases[] = {
      {7, 7, 7, 7, {{7, 7}}},
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
      {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {3, 3, 0, 0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
      {3, 0, 0, 3, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
      {2, 4, 9, 4, {{2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 4}, {9, 4}}},
      {5, 9, 5, 6, {{5, 9}, {5, 8}, {5, 7}, {5, 6}}},
      {9, 3, 6, 3, {{9, 3}, {8, 3}, {7, 3}, {6, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::tuple{c.x1, c.y1, c.x2, c.y2}));
    setScreenMode(m, ScreenMode::Graphics);
    drawLine(m, c.x1, c.y1, c.x2, c.y2, 1);
    EXPECT_EQ(litPixels(), c.pixels);
    expectState(c.x2, c.y2, 1);
  }
}

TEST_F(Drawing, SettingAPixelKeepsItsNeighboursInTheByte) {
  fillBox(m, 0, 0, 7, 0, 1);
  plotPoint(m, 2, 0, 2);
  drawLine(m, 5, 0, 5, 0, 3);
  // Both bytes start as 01 01 01 01. Pixel 2 set to colour 2 makes 01 01 10 01, or 0x59; pixel 5,
  // second in its byte, set to 3 makes 01 11 01 01, or 0x75.
  EXPECT_EQ(vram()[0], 0x59);
  EXPECT_EQ(vram()[1], 0x75);
}

TEST_F(Drawing, PaintOnABorderPixelChangesNothing) {
  drawBox(m, 10, 10, 20, 20, 2);
  const VideoMemory before = vram();
  // The start lies on the box's left side, already in the border colour, so there is nothing to
  // fill, but the point still moves there.
  paintRegion(m, 10, 15, 2, 2);
  EXPECT_EQ(vram(), before);
  expectState(10, 15, 2);
}

TEST_F(Drawing, PaintFillsADiagonalDiamondAndNothingOutside) {
  constexpr int cx = 100, cy = 60, r = 12;
  // The outline's pixels touch only at their corners, so a fill that spread diagonally would leak
  // out through them.
  drawLine(m, cx, cy - r, cx + r, cy, 3);
  drawLine(m, cx + r, cy, cx, cy + r, 3);
  drawLine(m, cx, cy + r, cx - r, cy, 3);
  drawLine(m, cx - r, cy, cx, cy - r, 3);
  plotPoint(m, cx + 3, cy - 2, 1);         // inside: painted over
  plotPoint(m, cx + r, cy - r, 1);         // outside, diagonal to the outline: kept
  plotPoint(m, cx + r + 1, cy, 2);         // outside, next to the tip: kept
  paintRegion(m, cx, cy, 3, 3);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      // The diamond is the set of pixels whose horizontal and vertical distances from the centre
      // sum to at most r. Outline and fill are both colour 3, so one test covers both.
      const int distance = std::abs(x - cx) + std::abs(y - cy);
      int expected = distance <= r ? 3 : 0;
      if (x == cx + r && y == cy - r) expected = 1;
      if (x == cx + r + 1 && y == cy) expected = 2;
      ASSERT_EQ(pixelAt(vram(), x, y), expected) << x << "," << y;
    }
  expectState(cx, cy, 3);
}

TEST_F(Drawing, PaintOfAnOpenAreaStopsAtTheScreenEdges) {
  drawLine(m, 0, 100, 319, 100, 1);
  paintRegion(m, -50, 500, 2, 1);  // the start is clamped to (0, 199)
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; x += 7)
      ASSERT_EQ(pixelAt(vram(), x, y), y < 100 ? 0 : y == 100 ? 1 : 2) << x << "," << y;
  // Only the fill's start is clamped; the recorded point stays as passed.
  expectState(-50, 500, 2);
}

TEST_F(Drawing, ModeChangesAndClearScreenResetTheScreenAndCursor) {
  fillBox(m, 0, 0, 319, 199, 1);
  locate(m, 10, 10);
  drawLine(m, 1, 1, 2, 2, 2);
  clearScreen(m);
  EXPECT_TRUE(litPixels().empty());
  // Clearing moves the point to the middle of the screen but keeps the drawing colour 2, whereas
  // the mode change below sets it back to 1.
  expectState(160, 100, 2);
  EXPECT_EQ(m.text.row, 1);
  EXPECT_EQ(m.text.column, 1);

  // Fills the memory again so that the zero check in text mode proves the mode change cleared it.
  fillBox(m, 0, 0, 319, 199, 1);
  setScreenMode(m, ScreenMode::Text);
  EXPECT_EQ(textWidth(m), 80);
  EXPECT_EQ(m.display.state().textWidth, 80);
  printText(m, "HELLO");
  EXPECT_EQ(m.display.state().chars[0], 'H');
  for (auto byte : vram()) ASSERT_EQ(byte, 0);

  setScreenMode(m, ScreenMode::Graphics);
  EXPECT_EQ(textWidth(m), 40);
  EXPECT_EQ(m.display.state().chars[0], ' ');
  EXPECT_EQ(m.text.column, 1);
  expectState(160, 100, 1);
}

TEST(DrawingInTextMode, EveryDrawingServiceIsRefused) {
  testing::HeadlessMachine hm;
  machine::Machine& m = hm.machine;
  setScreenMode(m, ScreenMode::Text);
  PixelBlock block;
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"setColors", [&] { setColors(m, 0, 0); }},
      {"plotPoint", [&] { plotPoint(m, 1, 1); }},
      {"drawLine", [&] { drawLine(m, 1, 1, 5, 5); }},
      {"drawBox", [&] { drawBox(m, 1, 1, 5, 5); }},
      {"fillBox", [&] { fillBox(m, 1, 1, 5, 5); }},
      {"paintRegion", [&] { paintRegion(m, 1, 1, 3, 3); }},
      {"getBlock", [&] { getBlock(m, 0, 0, 3, 3, block); }},
      {"putBlock", [&] { putBlock(m, 0, 0, block, PutAction::Set); }},
  };
  // Read after the switch to text mode, which may itself alter the display, so the final
  // comparison covers the refused calls alone.
  const auto version = m.display.version();
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    testing::expectIllegal(call);
  }
  EXPECT_EQ(m.display.version(), version);
}

}  // namespace
}  // namespace leaper::video
