// Capturing a rectangle of the graphics screen into a PixelBlock and writing one back with a PutAction.
#include <algorithm>
#include <cstdlib>

#include "machine/files/run_error.hpp"
#include "machine/machine.hpp"
#include "machine/video/graphics.hpp"
#include "machine/video/pixel_block.hpp"

namespace leaper::video {
namespace {

constexpr std::size_t kHeaderBytes = 4;

std::size_t bytesPerRow(int widthPixels) { return (2 * static_cast<std::size_t>(widthPixels) + 7) / 8; }

std::size_t bytesNeeded(int widthPixels, int heightPixels) {
  return kHeaderBytes + static_cast<std::size_t>(heightPixels) * bytesPerRow(widthPixels);
}

bool onScreen(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

bool knownAction(PutAction action) {
  const int code = static_cast<int>(action);
  return code >= static_cast<int>(PutAction::Xor) && code <= static_cast<int>(PutAction::And);
}

// The action on 2-bit pixels packed side by side: each is a bitwise operation (3 - p is the complement of p), so
// it combines a whole run of pixels at once.
std::uint64_t combineBits(PutAction action, std::uint64_t screen, std::uint64_t block) {
  switch (action) {
    case PutAction::Xor: return screen ^ block;
    case PutAction::Set: return block;
    case PutAction::Reset: return ~block;
    case PutAction::Or: return screen | block;
    case PutAction::And: return screen & block;
  }
  return screen;
}

// A run of up to this many pixels, with the up to three pixels before it in its first byte, fits 64 bits.
constexpr int kPackedPixels = 29;

// The `count` bytes from `bytes` as the top bytes of a 64-bit number (the first byte in bits 63-56).
std::uint64_t packed(const std::uint8_t* bytes, int count) {
  std::uint64_t v = 0;
  for (int b = 0; b < count; ++b) v |= std::uint64_t{bytes[b]} << (56 - 8 * b);
  return v;
}

int combine(PutAction action, int screen, int block) {
  switch (action) {
    case PutAction::Xor: return screen ^ block;
    case PutAction::Set: return block;
    case PutAction::Reset: return 3 - block;
    case PutAction::Or: return screen | block;
    case PutAction::And: return screen & block;
  }
  return screen;
}

}  // namespace

void getBlock(machine::Machine& m, int x1, int y1, int x2, int y2, PixelBlock& block) {
  requireGraphicsMode(m);
  const int left = std::min(x1, x2);
  const int top = std::min(y1, y2);
  const int w = std::abs(x2 - x1) + 1;
  const int h = std::abs(y2 - y1) + 1;
  if (bytesNeeded(w, h) > block.capacity()) throw files::RunError(files::ErrorCode::IllegalFunctionCall, files::RaisePlace::GetBlockTooSmall);
  // The game never captures across the edge; the PC refused it, and so do we rather than invent pixels.
  if (!onScreen(x1, y1) || !onScreen(x2, y2)) throw files::RunError(files::ErrorCode::IllegalFunctionCall, files::RaisePlace::GetBlockOffScreen);

  const VideoMemory& vram = m.display.state().vram;
  std::uint8_t* out = block.data();
  const int bits = 2 * w;
  out[0] = static_cast<std::uint8_t>(bits & 0xFF);
  out[1] = static_cast<std::uint8_t>(bits >> 8);
  out[2] = static_cast<std::uint8_t>(h & 0xFF);
  out[3] = static_cast<std::uint8_t>(h >> 8);
  std::uint8_t* row = out + kHeaderBytes;
  const std::size_t rowBytes = bytesPerRow(w);
  // A run of pixels fits a 64-bit number: each scan line's bytes moved to the block's alignment at once.
  const int firstByte = left / 4;
  const int lead = 2 * (left % 4);
  const int screenBytes = (lead + bits + 7) / 8;
  const std::uint64_t keep = w <= kPackedPixels ? ~(~std::uint64_t{0} >> bits) : 0;
  for (int line = top; line < top + h; ++line, row += rowBytes) {
    const std::uint8_t* screen = vram.data() + pixelOffset(0, line);
    if (w <= kPackedPixels) {
      const std::uint64_t v = (packed(screen + firstByte, screenBytes) << lead) & keep;
      for (std::size_t b = 0; b < rowBytes; ++b) row[b] = static_cast<std::uint8_t>(v >> (56 - 8 * b));
      continue;
    }
    std::fill(row, row + rowBytes, std::uint8_t{0});
    for (int i = 0; i < w; ++i) {
      const int x = left + i;
      const int pixel = (screen[x / 4] >> pixelShift(x)) & 3;
      row[i / 4] = static_cast<std::uint8_t>(row[i / 4] | (pixel << (6 - 2 * (i % 4))));
    }
  }
  m.graphics.pointX = x2;
  m.graphics.pointY = y2;
}

void putBlock(machine::Machine& m, int x, int y, const PixelBlock& block, PutAction action) {
  requireGraphicsMode(m);
  m.graphics.pointX = x;
  m.graphics.pointY = y;
  // A block too small for its header holds no size to read.
  if (block.capacity() < kHeaderBytes) throw files::RunError(files::ErrorCode::IllegalFunctionCall, files::RaisePlace::PutBlockTooSmall);
  const int w = block.word(0) / 2;
  const int h = block.word(1);
  const int farX = x + std::max(w, 1) - 1;
  const int farY = y + std::max(h, 1) - 1;
  // A top-left corner off the screen, a header that promises more rows than the block holds, or an unknown action
  // is refused the same way as a far corner off the screen.
  if (!onScreen(farX, farY) || !onScreen(x, y) || bytesNeeded(w, h) > block.capacity() || !knownAction(action))
    throw files::RunError(files::ErrorCode::IllegalFunctionCall, files::RaisePlace::PutBlockRefused);
  if (w == 0 || h == 0) return;

  const std::size_t rowBytes = bytesPerRow(w);
  const std::uint8_t* row = block.data() + kHeaderBytes;
  // A run of pixels fits a 64-bit number: the block's row moved to the screen's alignment and combined at once.
  const int bits = 2 * w;
  const int firstByte = x / 4;
  const int lead = 2 * (x % 4);
  const int screenBytes = (lead + bits + 7) / 8;
  const std::uint64_t mask = w <= kPackedPixels ? ~(~std::uint64_t{0} >> bits) >> lead : 0;
  m.display.edit([&](Frame& f) {
    for (int r = 0; r < h; ++r, row += rowBytes) {
      std::uint8_t* line = f.vram.data() + pixelOffset(0, y + r);
      if (w <= kPackedPixels) {
        const std::uint64_t screen = packed(line + firstByte, screenBytes);
        const std::uint64_t given = packed(row, static_cast<int>(rowBytes)) >> lead;
        const std::uint64_t v = (screen & ~mask) | (combineBits(action, screen, given) & mask);
        for (int b = 0; b < screenBytes; ++b) line[firstByte + b] = static_cast<std::uint8_t>(v >> (56 - 8 * b));
        continue;
      }
      for (int i = 0; i < w; ++i) {
        const int p = (row[i / 4] >> (6 - 2 * (i % 4))) & 3;
        std::uint8_t& byte = line[(x + i) / 4];
        const int shift = pixelShift(x + i);
        const int value = combine(action, (byte >> shift) & 3, p);
        byte = static_cast<std::uint8_t>((byte & ~(3 << shift)) | ((value & 3) << shift));
      }
    }
  });
}

}  // namespace leaper::video
