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

template <std::size_t N>
void expand(const video::VideoMemory& vram, const std::array<std::array<std::uint8_t, N>, 256>& table,
            std::uint8_t* out) {
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* line = vram.data() + video::pixelOffset(0, y);
    for (std::size_t x = 0; x < kBytesPerLine; ++x, out += N) std::memcpy(out, table[line[x]].data(), N);
  }
}

}  // namespace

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
