// How the screen becomes the window's picture: the frame converted to 32-bit pixels (the graphics screen through
// the palette, or the character screen drawn with the font), the window's size for a scale, and the letterboxed
// place of the picture in a window of any size. Free of SDL so that it can be tested without a window.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "machine/video/font.hpp"
#include "machine/video/video_memory.hpp"

namespace leaper::platform::live {

// The PC's monitor showed the 320 x 200 screen as a 4:3 picture: each pixel 1.2 times as tall as wide.
inline constexpr int kPictureWidth = video::kScreenWidth;
inline constexpr int kPictureHeightSquare = video::kScreenHeight;
inline constexpr int kPictureHeight4x3 = video::kScreenHeight * 6 / 5;
// The default window is at most 4 times the screen, or 5 times with the 4:3 picture: 1600 x 1200, which shows
// each pixel as exactly 5 x 6.
inline constexpr int kMaxDefaultScale = 4;
inline constexpr int kExactDefaultScale = 5;

// Text-mode characters: light grey on black, the cursor an underline in the last two rows of its cell.
inline constexpr std::uint32_t kTextForeground = 0xFFAAAAAA;
inline constexpr std::uint32_t kTextBackground = 0xFF000000;
inline constexpr int kCursorFirstRow = 6;

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

constexpr Size pictureSize(int scale, bool squarePixels) {
  return Size{kPictureWidth * scale, (squarePixels ? kPictureHeightSquare : kPictureHeight4x3) * scale};
}

// The largest scale, at most 4 (5 with the 4:3 picture), whose window fits the desktop; 1 when none does.
constexpr int defaultScale(Size desktop, bool squarePixels) {
  for (int scale = squarePixels ? kMaxDefaultScale : kExactDefaultScale; scale > 1; --scale) {
    const Size size = pictureSize(scale, squarePixels);
    if (size.width <= desktop.width && size.height <= desktop.height) return scale;
  }
  return 1;
}

// The picture as large as the window allows at its own shape, centred; the rest stays black.
constexpr Rect letterbox(Size window, bool squarePixels) {
  const long w = kPictureWidth;
  const long h = squarePixels ? kPictureHeightSquare : kPictureHeight4x3;
  Rect r;
  if (window.width * h >= window.height * w) {  // wider than the picture: bars left and right
    r.height = window.height;
    r.width = static_cast<int>((window.height * w + h / 2) / h);
  } else {
    r.width = window.width;
    r.height = static_cast<int>((window.width * h + w / 2) / w);
  }
  r.x = (window.width - r.width) / 2;
  r.y = (window.height - r.height) / 2;
  return r;
}

constexpr std::uint32_t argb(video::Rgb c) {
  return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | std::uint32_t{c.b};
}

// Columns [first, end) of one row of pixels; nothing when end <= first.
struct Span {
  int first = 0;
  int end = 0;
  bool empty() const { return end <= first; }
  friend bool operator==(const Span&, const Span&) = default;
};

// The columns of one row that changed, as a few spans left to right. A span that starts within `kJoinGap`
// columns of the last one's end joins it, and once there are kMost the last one grows to take in the rest: a
// moving car changes its two edges, which stay two spans, while a row of small changes stays a few.
struct RowChange {
  static constexpr int kMost = 4;
  static constexpr int kJoinGap = 8;
  std::array<Span, kMost> spans{};
  int count = 0;

  // `span` starts no earlier than the last one added.
  void add(Span span) {
    if (span.empty()) return;
    if (count > 0 && (span.first - spans[count - 1].end <= kJoinGap || count == kMost)) {
      spans[count - 1].end = std::max(spans[count - 1].end, span.end);
      return;
    }
    spans[count++] = span;
  }
  bool empty() const { return count == 0; }
  // From the first changed column to the last.
  Span covering() const { return empty() ? Span{} : Span{spans[0].first, spans[count - 1].end}; }
  friend bool operator==(const RowChange& a, const RowChange& b) {
    return a.count == b.count && std::equal(a.spans.begin(), a.spans.begin() + a.count, b.spans.begin());
  }
};

// Converts frames to ARGB pixels, keeping its buffer and the frame it converted last between frames: only what
// differs from that frame is converted again, and changes() tells which columns of which rows that was.
class PictureConverter {
 public:
  PictureConverter() {
    for (std::size_t byte = 0; byte < 256; ++byte)
      for (std::size_t i = 0; i < 4; ++i)
        fourPixels_[byte][i] = argb(video::kPalette[(byte >> (6 - 2 * i)) & 3]);
  }

  // The frame's pixels, `size()` wide and high, rows top to bottom.
  const std::vector<std::uint32_t>& convert(const video::Frame& frame) {
    const Size size = frame.mode == video::ScreenMode::Graphics
                          ? Size{video::kScreenWidth, video::kScreenHeight}
                          : Size{std::clamp(frame.textWidth, 1, video::kTextColumnsMax) * 8, video::kTextRows * 8};
    const bool whole = !converted_ || frame.mode != last_.mode || size != size_;
    size_ = size;
    pixels_.resize(static_cast<std::size_t>(size_.width * size_.height));
    changes_.assign(static_cast<std::size_t>(size_.height), RowChange{});
    if (frame.mode == video::ScreenMode::Graphics)
      convertGraphics(frame, whole);
    else
      convertText(frame, whole);
    last_.mode = frame.mode;
    last_.textWidth = frame.textWidth;
    last_.cursorRow = frame.cursorRow;
    last_.cursorColumn = frame.cursorColumn;
    last_.cursorVisible = frame.cursorVisible;
    converted_ = true;
    return pixels_;
  }
  Size size() const { return size_; }
  // Per row of the last conversion's pixels: the columns that differ from the conversion before it (every
  // column at the first conversion and after a change of mode or size).
  const std::vector<RowChange>& changes() const { return changes_; }

 private:
  void convertGraphics(const video::Frame& frame, bool whole) {
    constexpr int bytes = static_cast<int>(video::kBytesPerLine);
    for (int y = 0; y < video::kScreenHeight; ++y) {
      const std::size_t offset = video::pixelOffset(0, y);
      const std::uint8_t* line = frame.vram.data() + offset;
      std::uint8_t* was = last_.vram.data() + offset;
      if (!whole && std::memcmp(line, was, video::kBytesPerLine) == 0) continue;
      RowChange& change = changes_[static_cast<std::size_t>(y)];
      auto* out = pixels_.data() + static_cast<std::size_t>(y * size_.width);
      // Each run of bytes that differ is converted and told.
      for (int b = 0; b < bytes;) {
        if (!whole && line[b] == was[b]) {
          ++b;
          continue;
        }
        const int first = b;
        while (b < bytes && (whole || line[b] != was[b])) {
          std::copy_n(fourPixels_[line[b]].data(), 4, out + 4 * b);
          was[b] = line[b];
          ++b;
        }
        change.add(Span{4 * first, 4 * b});
      }
    }
  }

  static bool cursorAt(const video::Frame& frame, int row, int column) {
    return frame.cursorVisible && frame.cursorRow == row + 1 && frame.cursorColumn == column + 1;
  }

  void convertText(const video::Frame& frame, bool whole) {
    const int columns = size_.width / 8;
    for (int row = 0; row < video::kTextRows; ++row) {
      const std::size_t offset = static_cast<std::size_t>(row * video::kTextColumnsMax);
      const auto differs = [&](int column) {
        const std::size_t cell = offset + static_cast<std::size_t>(column);
        return whole || frame.chars[cell] != last_.chars[cell] ||
               cursorAt(frame, row, column) != cursorAt(last_, row, column);
      };
      RowChange change;
      for (int column = 0; column < columns;) {
        if (!differs(column)) {
          ++column;
          continue;
        }
        const int first = column;
        for (; column < columns && differs(column); ++column) drawCell(frame, row, column);
        change.add(Span{first * 8, column * 8});
      }
      if (change.empty()) continue;
      std::memcpy(last_.chars.data() + offset, frame.chars.data() + offset, static_cast<std::size_t>(columns));
      for (int gy = 0; gy < 8; ++gy) changes_[static_cast<std::size_t>(row * 8 + gy)] = change;
    }
  }

  void drawCell(const video::Frame& frame, int row, int column) {
    const auto character = frame.chars[static_cast<std::size_t>(row * video::kTextColumnsMax + column)];
    const bool cursorHere = cursorAt(frame, row, column);
    const video::Glyph& glyph = video::glyphOf(character);
    for (int gy = 0; gy < 8; ++gy) {
      const std::uint8_t bits = cursorHere && gy >= kCursorFirstRow ? std::uint8_t{0xFF} : glyph[gy];
      auto* out = pixels_.data() + static_cast<std::size_t>((row * 8 + gy) * size_.width + column * 8);
      for (int gx = 0; gx < 8; ++gx) out[gx] = (bits >> (7 - gx)) & 1 ? kTextForeground : kTextBackground;
    }
  }

  std::array<std::array<std::uint32_t, 4>, 256> fourPixels_{};
  std::vector<std::uint32_t> pixels_;
  Size size_{};
  std::vector<RowChange> changes_;
  // What the pixels show now: the memories are kept as far as they were converted.
  video::Frame last_;
  bool converted_ = false;
};

}  // namespace leaper::platform::live
