// Capturing pixel blocks and writing them back: the block layout, the capacity check, the write actions, and
// that a write never touches pixels outside its rectangle.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "machine/expect_run_error.hpp"
#include "machine/machine.hpp"
#include "machine/video/graphics.hpp"
#include "machine/video/pixel_block.hpp"
#include "support/headless_machine.hpp"

namespace leaper::video {
namespace {

using testing::expectIllegal;

class PixelBlocks : public ::testing::Test {
 protected:
  PixelBlocks() { setScreenMode(m, ScreenMode::Graphics); }
  const VideoMemory& vram() const { return m.display.state().vram; }
  // A pattern in which neighbouring pixels differ, so a shifted or misplaced pixel shows.
  static int patternColour(int x, int y) { return (x * 7 + y * 3 + x / 5) % 4; }
  void paintPattern() {
    m.display.edit([](Frame& f) {
      for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) setPixel(f.vram, x, y, patternColour(x, y));
    });
  }

  testing::HeadlessMachine hm;
  machine::Machine& m = hm.machine;
};

TEST_F(PixelBlocks, TheFrogSizedCaptureFillsAll48Bytes) {
  paintPattern();
  PixelBlock block(48);
  getBlock(m, 133, 45, 120, 35, block);
  EXPECT_EQ(block.word(0), 28);
  EXPECT_EQ(block.word(1), 11);
  const std::uint8_t* bytes = block.data();
  for (int r = 0; r < 11; ++r) {
    for (int i = 0; i < 14; ++i) {
      const int got = (bytes[4 + 4 * r + i / 4] >> (6 - 2 * (i % 4))) & 3;
      ASSERT_EQ(got, patternColour(120 + i, 35 + r)) << "row " << r << " pixel " << i;
    }
    EXPECT_EQ(bytes[4 + 4 * r + 3] & 0x0F, 0) << "left-over bits of row " << r;
  }
  EXPECT_EQ(m.graphics.pointX, 120);
  EXPECT_EQ(m.graphics.pointY, 35);
}

TEST_F(PixelBlocks, ACaptureTooBigForTheBlockChangesNothing) {
  PixelBlock block(46);
  std::fill(block.data(), block.data() + 46, std::uint8_t{0xEE});
  plotPoint(m, 7, 8, 1);
  expectIllegal([&] { getBlock(m, 120, 35, 133, 45, block); });
  for (std::size_t i = 0; i < 46; ++i) EXPECT_EQ(block.data()[i], 0xEE) << i;
  EXPECT_EQ(m.graphics.pointX, 7);
  EXPECT_EQ(m.graphics.pointY, 8);
}

TEST_F(PixelBlocks, ABlockWrittenBackRestoresItsPixelsAndNoNeighbour) {
  for (const int x : {4, 5, 6, 7}) {
    SCOPED_TRACE(x);
    paintPattern();
    PixelBlock block;
    getBlock(m, x, 10, x + 13, 20, block);
    // Scramble the rectangle and the pixels around it that share its bytes.
    fillBox(m, 0, 9, 27, 21, 2);
    VideoMemory expected = vram();
    for (int y = 10; y <= 20; ++y)
      for (int i = 0; i < 14; ++i) setPixel(expected, x + i, y, patternColour(x + i, y));
    putBlock(m, x, 10, block, PutAction::Set);
    EXPECT_EQ(vram(), expected);
    EXPECT_EQ(m.graphics.pointX, x);
    EXPECT_EQ(m.graphics.pointY, 10);
  }
}

TEST_F(PixelBlocks, EveryActionCombinesBlockAndScreenPixels) {
  // A 4 x 4 block whose column i holds colour i, over a screen whose row j holds colour j.
  fillBox(m, 0, 0, 0, 3, 0);
  fillBox(m, 1, 0, 1, 3, 1);
  fillBox(m, 2, 0, 2, 3, 2);
  fillBox(m, 3, 0, 3, 3, 3);
  PixelBlock block;
  getBlock(m, 0, 0, 3, 3, block);
  struct Case {
    PutAction action;
    int (*result)(int s, int p);
  };
  const Case cases[] = {
      {PutAction::Xor, [](int s, int p) { return s ^ p; }},
      {PutAction::Set, [](int, int p) { return p; }},
      {PutAction::Reset, [](int, int p) { return 3 - p; }},
      {PutAction::Or, [](int s, int p) { return s | p; }},
      {PutAction::And, [](int s, int p) { return s & p; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.action));
    for (int j = 0; j < 4; ++j) fillBox(m, 40, 50 + j, 43, 50 + j, j);
    putBlock(m, 40, 50, block, c.action);
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) EXPECT_EQ(pixelAt(vram(), 40 + i, 50 + j), c.result(j, i)) << i << "," << j;
  }
}

TEST_F(PixelBlocks, EveryWidthAndPlaceWithinAByteCapturesAndCombinesEachPixel) {
  // Blocks taken from and put at every pixel of a byte, narrow and as wide as a row of many bytes: each pixel is
  // the source's, combined with the screen's under the action, and the pixels beside the block keep theirs.
  int (*const rules[])(int, int) = {[](int s, int p) { return s ^ p; }, [](int, int p) { return p; },
                                          [](int, int p) { return 3 - p; }, [](int s, int p) { return s | p; },
                                          [](int s, int p) { return s & p; }};
  const PutAction actions[] = {PutAction::Xor, PutAction::Set, PutAction::Reset, PutAction::Or, PutAction::And};
  for (const int w : {1, 3, 5, 14, 28, 29, 30, 61}) {
    for (int from = 0; from < 4; ++from) {
      for (int to = 0; to < 4; ++to) {
        for (std::size_t a = 0; a < 5; ++a) {
          SCOPED_TRACE(::testing::Message() << "width " << w << " from " << from << " to " << to << " action " << a);
          paintPattern();
          const int sx = 8 + from, sy = 20, dx = 100 + to, dy = 41;
          PixelBlock block(static_cast<std::size_t>(4 + 3 * ((2 * w + 7) / 8)));
          getBlock(m, sx, sy, sx + w - 1, sy + 2, block);
          putBlock(m, dx, dy, block, actions[a]);
          for (int j = 0; j < 3; ++j) {
            for (int i = -1; i <= w; ++i) {
              const int expected = i < 0 || i == w ? patternColour(dx + i, dy + j)
                                                   : rules[a](patternColour(dx + i, dy + j), patternColour(sx + i, sy + j));
              ASSERT_EQ(pixelAt(vram(), dx + i, dy + j), expected) << i << "," << j;
            }
          }
        }
      }
    }
  }
}

TEST_F(PixelBlocks, AnAllZeroBlockClearsWithSetAndChangesNothingWithXor) {
  PixelBlock zero;
  getBlock(m, 0, 0, 13, 10, zero);
  paintPattern();
  const VideoMemory before = vram();
  putBlock(m, 101, 60, zero, PutAction::Xor);
  EXPECT_EQ(vram(), before);
  putBlock(m, 101, 60, zero);  // the default action is Xor
  EXPECT_EQ(vram(), before);
  putBlock(m, 101, 60, zero, PutAction::Set);
  for (int y = 59; y <= 71; ++y)
    for (int x = 100; x <= 115; ++x) {
      const bool inside = x >= 101 && x <= 114 && y >= 60 && y <= 70;
      EXPECT_EQ(pixelAt(vram(), x, y), inside ? 0 : patternColour(x, y)) << x << "," << y;
    }
}

TEST_F(PixelBlocks, AWriteReachingPastTheScreenDrawsNothing) {
  paintPattern();
  PixelBlock block;
  getBlock(m, 0, 0, 13, 10, block);
  const VideoMemory before = vram();
  for (const auto& [x, y] : {std::pair{307, 0}, std::pair{0, 190}, std::pair{-1, 0}}) {
    SCOPED_TRACE(::testing::PrintToString(std::pair{x, y}));
    expectIllegal([&] { putBlock(m, x, y, block, PutAction::Set); });
    EXPECT_EQ(vram(), before);
  }
  putBlock(m, 306, 189, block, PutAction::Set);  // the far corner exactly on (319, 199)
  EXPECT_EQ(pixelAt(vram(), 319, 199), patternColour(13, 10));
}

// A block too small for its own 4-byte header says nothing of its size: it is refused before any byte is read.
TEST_F(PixelBlocks, ABlockShorterThanItsHeaderIsRefused) {
  paintPattern();
  const VideoMemory before = vram();
  for (std::size_t capacity = 0; capacity < 4; ++capacity) {
    SCOPED_TRACE(capacity);
    const PixelBlock block(capacity);
    expectIllegal([&] { putBlock(m, 10, 10, block, PutAction::Set); });
    EXPECT_EQ(vram(), before);
  }
}

}  // namespace
}  // namespace leaper::video
