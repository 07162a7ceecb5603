// Observations from the screen memory, each byte of which holds four pixels: the indices by shifts, written for
// the vectoriser (this file is built optimised for it), the colours by a table that gives twelve bytes at once.
#include "env/observation.hpp"

#include <array>
#include <cstring>

namespace leaper::env {
namespace {

using video::kBytesPerLine;
using video::kScreenHeight;

constexpr int kPixelsPerByte = 4;

constexpr std::uint8_t pixelOf(std::uint8_t byte, int p) { return static_cast<std::uint8_t>((byte >> (6 - 2 * p)) & 3); }

constexpr std::array<std::array<std::uint8_t, 3 * kPixelsPerByte>, 256> kColours = [] {
  std::array<std::array<std::uint8_t, 3 * kPixelsPerByte>, 256> t{};
  for (int b = 0; b < 256; ++b)
    for (int p = 0; p < kPixelsPerByte; ++p) {
      const video::Rgb c = video::kPalette[pixelOf(static_cast<std::uint8_t>(b), p)];
      t[b][3 * p] = c.r;
      t[b][3 * p + 1] = c.g;
      t[b][3 * p + 2] = c.b;
    }
  return t;
}();

// The colours a byte's four pixels show, bit c - 1 for colour c (background shows none).
constexpr std::array<std::uint8_t, 256> kColoursShown = [] {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b)
    for (int p = 0; p < kPixelsPerByte; ++p) {
      const int c = pixelOf(static_cast<std::uint8_t>(b), p);
      if (c != 0) t[static_cast<std::size_t>(b)] |= static_cast<std::uint8_t>(1 << (c - 1));
    }
  return t;
}();

// The lanes as the lane scroller moves them: lane k's twelve scan lines from 34 + 12 k, x 0-255 in words of 8
// pixels (two bytes).
constexpr int kFirstLaneLine = 34;
constexpr int kLaneLines = 12;
// The home bays: x 23 + 48 i to 47 + 48 i on the home row's spot lines, background until a frog is home.
constexpr int kBayFirstX = 23;
constexpr int kBayPitch = 48;
constexpr int kBayWidth = 25;
constexpr int kBayTop = 23;
constexpr int kBayLines = 11;

template <std::size_t N>
void expand(const video::VideoMemory& vram, const std::array<std::array<std::uint8_t, N>, 256>& table,
            std::uint8_t* out) {
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* line = vram.data() + video::pixelOffset(0, y);
    for (std::size_t x = 0; x < kBytesPerLine; ++x, out += N) std::memcpy(out, table[line[x]].data(), N);
  }
}

}  // namespace

void ramVector(const video::VideoMemory& vram, const game::GameState& g, std::span<std::uint8_t> out) {
  std::array<std::int32_t, kRamSize> values{g.frogRow, g.frogX,       g.timeLeft, g.lives,
                                            g.level,   g.homesFilled, static_cast<std::int32_t>(g.score)};
  for (std::size_t bay = 0; bay < kHomeBays; ++bay) {
    bool filled = false;
    const int left = kBayFirstX + kBayPitch * static_cast<int>(bay);
    for (int y = kBayTop; y < kBayTop + kBayLines && !filled; ++y)
      for (int x = left; x < left + kBayWidth && !filled; ++x) filled = video::pixelAt(vram, x, y) != 0;
    values[kStateSize + bay] = filled ? 1 : 0;
  }
  std::int32_t* words = values.data() + kStateSize + kHomeBays;
  for (std::size_t lane = 0; lane < kLanes; ++lane, words += kLaneWords) {
    std::array<std::uint8_t, 2 * kLaneWords> shown{};
    for (int j = 0; j < kLaneLines; ++j) {
      const std::uint8_t* line = vram.data() + video::pixelOffset(0, kFirstLaneLine + kLaneLines * static_cast<int>(lane) + j);
      for (std::size_t b = 0; b < shown.size(); ++b) shown[b] |= kColoursShown[line[b]];
    }
    for (std::size_t w = 0; w < kLaneWords; ++w) words[w] = shown[2 * w] | shown[2 * w + 1];
  }
  std::memcpy(out.data(), values.data(), sizeof values);
}

// Built for the wider vector units too where the compiler can make both (the machine picks at load time, through
// a resolver that runs before the sanitizers' runtime is up: not in their builds).
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_THREAD__) && \
    !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default")))
#endif
void screenIndices(const video::VideoMemory& vram, std::span<std::uint8_t> out) {
  std::uint8_t* o = out.data();
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* line = vram.data() + video::pixelOffset(0, y);
    for (std::size_t x = 0; x < kBytesPerLine; ++x, o += kPixelsPerByte) {
      const std::uint8_t b = line[x];
      o[0] = pixelOf(b, 0);
      o[1] = pixelOf(b, 1);
      o[2] = pixelOf(b, 2);
      o[3] = pixelOf(b, 3);
    }
  }
}

void rgbPicture(const video::VideoMemory& vram, std::span<std::uint8_t> out) { expand(vram, kColours, out.data()); }

void stateVector(const game::GameState& g, std::span<std::uint8_t> out) {
  const std::array<std::int32_t, 7> values{g.frogRow,         g.frogX, g.timeLeft, g.lives, g.level, g.homesFilled,
                                           static_cast<std::int32_t>(g.score)};
  std::memcpy(out.data(), values.data(), sizeof values);
}

}  // namespace leaper::env
