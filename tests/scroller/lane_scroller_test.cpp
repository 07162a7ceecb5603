// The lane scroller against a pixel model of the lanes: what moves, by how much, in which direction, and what
// must never change.
#include "scroller/lane_scroller.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "machine/machine.hpp"
#include "support/headless_machine.hpp"

namespace leaper::scroller {
namespace {

using video::VideoMemory;

constexpr int kFieldWidth = 256;
constexpr int kFirstLaneLine = 34;
constexpr int kLastLaneLine = 165;

int laneOf(int y) { return (y - kFirstLaneLine) / 12; }

VideoMemory randomMemory(unsigned seed) {
  std::mt19937 random(seed);
  VideoMemory vram{};
  for (auto& byte : vram) byte = static_cast<std::uint8_t>(random());
  return vram;
}

// Offsets of the memory the scroller must leave alone: everything outside x 0-255 of scan lines 34-165 (the
// banks' unshown tails included), and the whole median row.
std::vector<std::size_t> untouchedOffsets() {
  std::vector<bool> moving(video::kVideoBytes, false);
  for (int y = kFirstLaneLine; y <= kLastLaneLine; ++y) {
    if (kSpeedTable[laneOf(y)] == 0) continue;
    for (int x = 0; x < kFieldWidth; x += 4) moving[video::pixelOffset(x, y)] = true;
  }
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < moving.size(); ++i) {
    if (!moving[i]) offsets.push_back(i);
  }
  return offsets;
}

TEST(LaneScroller, LeavesHomesStartStripPanelAndMedianByteIdentical) {
  const auto start = randomMemory(1);
  auto vram = start;
  const auto offsets = untouchedOffsets();
  // 16384 bytes less 10 lanes x 12 lines x 64 bytes.
  ASSERT_EQ(offsets.size(), 16384u - 10 * 12 * 64);
  for (int run = 1; run <= 3; ++run) {
    scrollLanes(vram);
    for (const auto i : offsets) {
      ASSERT_EQ(vram[i], start[i]) << "offset " << i << " after run " << run;
    }
  }
}

// Every lane's 256 pixels rotated by 8 x speed in every one of its twelve scan lines, the top one included.
TEST(LaneScroller, RotatesEveryLaneByItsSpeedInWholeWords) {
  const auto start = randomMemory(2);
  auto vram = start;
  scrollLanes(vram);
  for (int y = kFirstLaneLine; y <= kLastLaneLine; ++y) {
    const int shift = 8 * kSpeedTable[laneOf(y)];
    SCOPED_TRACE("scan line " + std::to_string(y));
    for (int x = 0; x < kFieldWidth; ++x) {
      const int from = ((x - shift) % kFieldWidth + kFieldWidth) % kFieldWidth;
      ASSERT_EQ(video::pixelAt(vram, x, y), video::pixelAt(start, from, y)) << "x " << x;
    }
  }
}

struct WrapCase {
  int lane;
  int markX;    // left edge of an 8-pixel mark, one word
  int landsAt;  // where the mark's left edge is after one run
};

TEST(LaneScroller, PicturesWrapAroundTheFieldEdgesInBothDirections) {
  const std::vector<WrapCase> cases{
      {0, 248, 0},    // +1 across x = 255
      {2, 240, 0},    // +2: the second-last word comes round to the front
      {2, 248, 8},    // +2: the last word lands on the second
      {1, 0, 248},    // -1 across x = 0
      {9, 0, 240},    // -2
      {9, 8, 248},    // -2
      {10, 0, 248},   // -1, the bottom lane
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("lane " + std::to_string(c.lane) + " mark at " + std::to_string(c.markX));
    VideoMemory vram{};
    const int top = kFirstLaneLine + 12 * c.lane;
    for (int y = top; y < top + 12; ++y) {
      for (int x = c.markX; x < c.markX + 8; ++x) video::setPixel(vram, x, y, 1 + (x + y) % 3);
    }
    scrollLanes(vram);
    for (int y = top; y < top + 12; ++y) {
      for (int x = 0; x < kFieldWidth; ++x) {
        const bool inMark = x >= c.landsAt && x < c.landsAt + 8;
        const int want = inMark ? 1 + (x - c.landsAt + c.markX + y) % 3 : 0;
        ASSERT_EQ(video::pixelAt(vram, x, y), want) << "x " << x << " y " << y;
      }
    }
  }
}

TEST(LaneScroller, ThirtyTwoRunsGiveBackTheStartAndSixteenRestoreTheFastLanes) {
  const auto start = randomMemory(3);
  auto vram = start;
  const auto laneLinesEqual = [&](int lane) {
    for (int y = kFirstLaneLine + 12 * lane; y < kFirstLaneLine + 12 * (lane + 1); ++y) {
      for (int x = 0; x < kFieldWidth; x += 4) {
        if (vram[video::pixelOffset(x, y)] != start[video::pixelOffset(x, y)]) return false;
      }
    }
    return true;
  };
  for (int run = 0; run < 16; ++run) scrollLanes(vram);
  for (int lane = 0; lane < 11; ++lane) {
    SCOPED_TRACE("lane " + std::to_string(lane) + " after 16 runs");
    const int speed = kSpeedTable[lane];
    // A lane of speed +-1 stands half way round (128 pixels); +-2 and the median are back.
    EXPECT_EQ(laneLinesEqual(lane), speed != 1 && speed != -1);
  }
  for (int run = 0; run < 16; ++run) scrollLanes(vram);
  EXPECT_EQ(vram, start);
}

TEST(LaneScroller, LeavesLanesOfOneColourUnchanged) {
  for (const int fill : {0x00, 0x55, 0xAA, 0xFF}) {
    SCOPED_TRACE(fill);
    VideoMemory vram{};
    vram.fill(static_cast<std::uint8_t>(fill));
    const auto start = vram;
    scrollLanes(vram);
    EXPECT_EQ(vram, start);
  }
}

// The frog's picture, as drawn by the game, placed with setPixel so that this test depends on nothing but the
// scroller; its left edge is not on a word boundary, so a word that were split would show.
std::vector<std::string> frogPicture() {
  std::ifstream in(std::string(LEAPER_FIXTURES) + "/sprites/frog.txt");
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) rows.push_back(line);
  }
  return rows;
}

struct CarriedCase {
  int row;  // playfield row 1-6
  int moves;
};

TEST(LaneScroller, CarriesAFrogInARiverRowAndLeavesOneOnTheMedian) {
  const auto frog = frogPicture();
  ASSERT_EQ(frog.size(), 11u);
  const std::vector<CarriedCase> cases{{1, 8}, {2, -8}, {3, 16}, {4, -8}, {5, 16}, {6, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row));
    testing::HeadlessMachine hm;
    auto& m = hm.machine;
    constexpr int frogX = 117;
    const int frogY = 12 * c.row + 23;
    const auto place = [&](video::VideoMemory& vram, int left) {
      for (int r = 0; r < 11; ++r) {
        for (int i = 0; i < 14; ++i) {
          if (frog[r][i] == '#') video::setPixel(vram, left + i, frogY + r, 1);
        }
      }
    };
    m.display.edit([&](video::Frame& f) { place(f.vram, frogX); });
    const auto versionBefore = m.display.version();

    scrollLanes(m);

    VideoMemory expected{};
    place(expected, frogX + c.moves);
    EXPECT_EQ(m.display.state().vram, expected);
    EXPECT_GT(m.display.version(), versionBefore);
  }
}

}  // namespace
}  // namespace leaper::scroller
