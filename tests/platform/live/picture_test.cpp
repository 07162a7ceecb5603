// The window's picture: the frame's pixels through the palette or the font, the window size for a scale, and
// the letterboxed place of the picture.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/live/picture.hpp"
#include "machine/video/font.hpp"

namespace leaper::platform::live {
namespace {

using video::Frame;
using video::ScreenMode;

std::uint32_t pixel(const std::vector<std::uint32_t>& pixels, Size size, int x, int y) {
  return pixels[static_cast<std::size_t>(y * size.width + x)];
}

// A byte of video memory holds four pixels. The x values of the dots leave remainders 0, 3, 1, 2,
// 3 and 0 when divided by four, and their lines are both even and odd, so a wrong shift or a
// swapped bank moves at least one of them.
TEST(WindowPicture, GraphicsScreenIsShownThroughThePalette) {
  Frame frame;
  frame.mode = ScreenMode::Graphics;
  struct Dot {
    int x, y, colour;
  };
  // Corners, both banks, and every position within a byte.
  const Dot dots[] = {{0, 0, 1}, {319, 199, 3}, {1, 1, 2}, {2, 100, 3}, {3, 101, 1}, {160, 57, 2}};
  for (const auto& d : dots) video::setPixel(frame.vram, d.x, d.y, d.colour);
  PictureConverter converter;
  const auto& pixels = converter.convert(frame);
  ASSERT_EQ(converter.size(), (Size{320, 200}));
  for (const auto& d : dots) {
    SCOPED_TRACE(testing::Message() << d.x << "," << d.y);
    EXPECT_EQ(pixel(pixels, converter.size(), d.x, d.y), argb(video::kPalette[static_cast<std::size_t>(d.colour)]));
  }
  // These two pixels were never set, but each shares its byte with a dot: (0, 1) with (1, 1), and
  // (1, 0) with (0, 0). A colour that spilled over within the byte would show here.
  EXPECT_EQ(pixel(pixels, converter.size(), 0, 1), 0xFF000000u);
  EXPECT_EQ(pixel(pixels, converter.size(), 1, 0), 0xFF000000u);
  // The loop above uses argb on its expected side too, so this literal alone pins the order of the
  // parts: opaque FF first, then AA, 55 and 00.
  EXPECT_EQ(argb(video::kPalette[3]), 0xFFAA5500u);
}

TEST(WindowPicture, CharacterScreenIsDrawnWithTheFontAtEitherWidth) {
  for (int width : {80, 40}) {
    SCOPED_TRACE(width);
    Frame frame;
    frame.textWidth = width;
    // The cursor's underline would add foreground pixels to a cell compared with the bare glyph
    // below, so it is switched off.
    frame.cursorVisible = false;
    frame.chars[0] = 'A';
    // Rows of characters lie kTextColumnsMax cells apart even when only 40 are shown. The last
    // visible cell is therefore found by adding width - 1 to the start of the 25th row, not by
    // multiplying by the width.
    frame.chars[static_cast<std::size_t>(24 * video::kTextColumnsMax + width - 1)] = 'z';
    PictureConverter converter;
    const auto& pixels = converter.convert(frame);
    ASSERT_EQ(converter.size(), (Size{width * 8, 200}));
    for (int gy = 0; gy < 8; ++gy)
      for (int gx = 0; gx < 8; ++gx) {
        // Bit 7 of a glyph's row is its leftmost pixel, hence the shift of 7 - gx.
        const bool a = (video::glyphOf('A')[gy] >> (7 - gx)) & 1;
        const bool z = (video::glyphOf('z')[gy] >> (7 - gx)) & 1;
        ASSERT_EQ(pixel(pixels, converter.size(), gx, gy), a ? kTextForeground : kTextBackground);
        ASSERT_EQ(pixel(pixels, converter.size(), width * 8 - 8 + gx, 192 + gy), z ? kTextForeground : kTextBackground);
      }
  }
}

TEST(WindowPicture, VisibleCursorUnderlinesItsCell) {
  Frame frame;
  frame.cursorRow = 3;
  frame.cursorColumn = 5;
  PictureConverter converter;
  frame.cursorVisible = true;
  // Both results are held as copies, because the same converter is used again before the two
  // pictures are compared.
  const auto shown = converter.convert(frame);
  frame.cursorVisible = false;
  const auto hidden = converter.convert(frame);
  const Size size = converter.size();
  for (int gy = 0; gy < 8; ++gy)
    for (int gx = 0; gx < 8; ++gx) {
      // The cursor's row and column count from 1, so row 3, column 5 is the cell whose top left
      // pixel is (32, 16).
      const int x = 4 * 8 + gx, y = 2 * 8 + gy;
      EXPECT_EQ(pixel(shown, size, x, y), gy >= kCursorFirstRow ? kTextForeground : kTextBackground);
      EXPECT_EQ(pixel(hidden, size, x, y), kTextBackground);
    }
}

// Per row, the spans of a picture's changes.
std::vector<std::vector<Span>> spansOf(const std::vector<RowChange>& rows) {
  std::vector<std::vector<Span>> spans;
  // A row's spans have a separate count, and only that many entries from the front are compared.
  // Whatever stands after them means nothing.
  for (const RowChange& row : rows) spans.emplace_back(row.spans.begin(), row.spans.begin() + row.count);
  return spans;
}

// Changes are always those of the latest conversion against the one before it by the same
// converter, so each expectation has to be read before the next convert.
TEST(WindowPicture, ChangesTellTheColumnsThatDifferFromTheFrameBefore) {
  using Rows = std::vector<std::vector<Span>>;
  Frame frame;
  frame.mode = ScreenMode::Graphics;
  PictureConverter converter;
  converter.convert(frame);
  EXPECT_EQ(spansOf(converter.changes()), Rows(200, {Span{0, 320}}));  // the first frame is new everywhere
  converter.convert(frame);
  EXPECT_EQ(spansOf(converter.changes()), Rows(200));
  video::setPixel(frame.vram, 5, 1, 2);    // byte 1 of line 1
  video::setPixel(frame.vram, 9, 1, 2);    // byte 2, next to it
  video::setPixel(frame.vram, 318, 1, 3);  // its last byte
  video::setPixel(frame.vram, 0, 198, 1);
  converter.convert(frame);
  Rows expected(200);
  // Spans are whole bytes of four pixels with an exclusive end. Pixels 5 and 9 lie in bytes 1 and
  // 2, which touch and merge into 4 to 12, while pixel 318 lies in byte 79, from 316 to 320.
  expected[1] = {{4, 12}, {316, 320}};
  expected[198] = {{0, 4}};
  EXPECT_EQ(spansOf(converter.changes()), expected);
  // Text mode: a character and the cursor moved from one cell to another.
  frame.mode = ScreenMode::Text;
  frame.cursorRow = 2;
  frame.cursorColumn = 3;
  converter.convert(frame);
  EXPECT_EQ(spansOf(converter.changes()), Rows(200, {Span{0, 640}}));  // another mode
  frame.chars[10] = 'Q';
  frame.cursorColumn = 7;
  converter.convert(frame);
  expected.assign(200, {});
  for (int y = 0; y < 8; ++y) expected[static_cast<std::size_t>(y)] = {{80, 88}};
  // Moving the cursor changes two cells on the second text row: column 3, which it left, is pixels
  // 16 to 24, and column 7 is 48 to 56. All eight lines of a cell are reported, though the
  // underline covers only the lower ones.
  for (int y = 8; y < 16; ++y) expected[static_cast<std::size_t>(y)] = {{16, 24}, {48, 56}};
  EXPECT_EQ(spansOf(converter.changes()), expected);
}

// Converted by what changed, frame after frame, the pixels are those of each frame converted afresh.
TEST(WindowPicture, ConvertingOnlyWhatChangedGivesTheWholeConversion) {
  // The fixed seed repeats the same sequence on each run with a given standard library, so the
  // step number in a failure's trace is enough to find it again.
  std::mt19937 random(11);
  const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  Frame frame;
  PictureConverter converter;
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    switch (below(8)) {
      case 0:
        frame.mode = frame.mode == ScreenMode::Text ? ScreenMode::Graphics : ScreenMode::Text;
        break;
      case 1:
        frame.textWidth = frame.textWidth == 80 ? 40 : 80;
        break;
      case 2:
        frame.cursorVisible = !frame.cursorVisible;
        frame.cursorRow = 1 + below(25);
        // The column may go up to 80 while the screen is 40 wide, which also tries a cursor beyond
        // the visible cells.
        frame.cursorColumn = 1 + below(80);
        break;
      case 3:
      case 4:
        // Characters are changed in graphics mode too, and video memory in text mode. Such a
        // change is not seen at once, but must appear when the mode switches back.
        frame.chars[static_cast<std::size_t>(below(2000))] = static_cast<std::uint8_t>(below(256));
        break;
      default:
        // The start value is drawn once and the loop runs down to 0, so 1 to 20 bytes are written.
        // The picture uses 200 lines of 80 bytes, 16000 in all, so some writes fall outside it.
        for (int i = below(20); i >= 0; --i)
          frame.vram[static_cast<std::size_t>(below(16384))] = static_cast<std::uint8_t>(below(256));
        break;
    }
    const std::vector<std::uint32_t> pixels = converter.convert(frame);
    // A new converter has no earlier frame to build on, so it converts everything and serves as
    // the reference.
    PictureConverter fresh;
    ASSERT_EQ(pixels, fresh.convert(frame));
    ASSERT_EQ(converter.size(), fresh.size());
  }
}

TEST(PictureSize, DefaultScaleIsTheLargestThatFitsUpToFourOrTheExactFiveBySix) {
  struct Case {
    Size desktop;
    bool square;
    int expected;
  };
  // A scale of n needs 320n by 240n, or 320n by 200n with square pixels. So 1366x768 takes 3
  // (960x720), as 4 would need 960 lines. One pixel less than 1280 or 1200 drops a scale, and
  // 300x200 still gets 1 though even that does not fit.
  const Case cases[] = {
      {{1920, 1080}, false, 4}, {{1920, 1080}, true, 4}, {{1366, 768}, false, 3}, {{1366, 768}, true, 3},
      {{1280, 960}, false, 4},  {{1279, 960}, false, 3}, {{800, 600}, false, 2},  {{300, 200}, false, 1},
      {{3840, 2160}, false, 5}, {{3840, 2160}, true, 4}, {{1600, 1200}, false, 5}, {{1600, 1199}, false, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.desktop.width << "x" << c.desktop.height << (c.square ? " square" : ""));
    EXPECT_EQ(defaultScale(c.desktop, c.square), c.expected);
  }
  EXPECT_EQ(pictureSize(3, false), (Size{960, 720}));
  EXPECT_EQ(pictureSize(2, true), (Size{640, 400}));
  EXPECT_EQ(pictureSize(kExactDefaultScale, false), (Size{320 * 5, 200 * 6}));
}

TEST(PictureSize, PictureKeepsItsShapeCentredInAnyWindow) {
  struct Case {
    Size window;
    bool square;
    Rect expected;
  };
  // The tighter side decides and the rest is split into equal bars: 1080 lines allow 1440 columns
  // of 1920, leaving 240 on each side. At 333x250 the exact height is 249.75, which rounds to the
  // full window.
  const Case cases[] = {
      {{1280, 960}, false, {0, 0, 1280, 960}},
      {{1920, 1080}, false, {240, 0, 1440, 1080}},
      {{800, 1000}, false, {0, 200, 800, 600}},
      {{640, 400}, true, {0, 0, 640, 400}},
      {{1280, 960}, true, {0, 80, 1280, 800}},
      {{333, 250}, false, {0, 0, 333, 250}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window.width << "x" << c.window.height << (c.square ? " square" : ""));
    EXPECT_EQ(letterbox(c.window, c.square), c.expected);
  }
}

}  // namespace
}  // namespace leaper::platform::live
