// Screenshots without a window: the PNG decodes to the pixels of the screen at that moment (graphics through the
// palette, text as the window draws it), and a screenshot is written under a new name, never over a file.
#include "platform/window/screenshot.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/run/dumps.hpp"
#include "platform/live/picture.hpp"
#include "support/headless_machine.hpp"
#include "support/scratch_directory.hpp"

namespace leaper::platform::window {
namespace {

using leaper::testing::fileBytes;
using leaper::testing::putFileBytes;

// Pixels lie row after row with no padding, so pixel x,y is indices[y * width + x]. A file that
// cannot be opened leaves the defaults, which the callers' size checks then reject.
struct DecodedPng {
  int width = 0;
  int height = 0;
  std::vector<video::Rgb> palette;
  std::vector<std::uint8_t> indices;
  bool indexed = false;
};

// libpng's own reader, without the simplified interface: the palette as stored and one index per pixel.
bool readPng(std::FILE* file, DecodedPng& out, std::vector<std::vector<png_byte>>& rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handlers given, libpng reports a failure by jumping back here, past the rest of
  // the function. The rows belong to the caller, so they are still released in the ordinary way
  // after such a jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  out.indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
  png_colorp colours = nullptr;
  int count = 0;
  // A PNG without a palette gives 0 here and leaves the palette empty.
  if (png_get_PLTE(png, info, &colours, &count) != 0)
    for (int i = 0; i < count; ++i) out.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
  // Spreads pixels stored in 1, 2 or 4 bits to one byte each. Without it a row of 320 pixels at 2
  // bits would arrive as 80 bytes and the indices could not be read one by one. It has to precede
  // the update below, so that the row size is that of the unpacked row.
  png_set_packing(png);
  png_read_update_info(png, info);
  rows.assign(static_cast<std::size_t>(out.height), std::vector<png_byte>(png_get_rowbytes(png, info)));
  // One pass over the rows is enough for a picture that is not interlaced.
  for (auto& row : rows) png_read_row(png, row.data(), nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

DecodedPng decode(const std::string& path) {
  DecodedPng out;
  std::vector<std::vector<png_byte>> rows;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    // Googletest's fatal assertions need a function returning void, so the failure is only
    // recorded here and the caller's check of the width ends the test.
    ADD_FAILURE() << "cannot open " << path;
    return out;
  }
  const bool read = readPng(file, out, rows);
  std::fclose(file);
  EXPECT_TRUE(read) << path << " is not a PNG that libpng reads";
  // After unpacking, an indexed row has one byte per pixel, so its first width bytes are the whole
  // row.
  for (const auto& row : rows) out.indices.insert(out.indices.end(), row.begin(), row.begin() + out.width);
  return out;
}

bool sameColour(video::Rgb a, video::Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// A tm counts years from 1900 and months from 0, so month 11 is December and the name starts with
// 20261221. The hour, minute and second have one digit each to show that the name pads them:
// 030405.
std::tm aMoment() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 21;
  t.tm_hour = 3;
  t.tm_min = 4;
  t.tm_sec = 5;
  return t;
}

class Screenshot : public leaper::testing::ScratchDirectory {};

TEST_F(Screenshot, AGraphicsScreenshotDecodesToThePixelsOfTheVramDumpOfThatMoment) {
  leaper::testing::HeadlessMachine hm;
  auto& m = hm.machine;
  video::setScreenMode(m, video::ScreenMode::Graphics);
  video::fillBox(m, 10, 20, 109, 59, 1);
  // The line runs from corner to corner, so the outermost rows and columns hold something to
  // compare.
  video::drawLine(m, 0, 199, 319, 0, 2);
  video::drawBox(m, 150, 100, 300, 190, 3);
  video::Frame frame;
  // The dump and the screenshot are both made from this one copy, so they cannot differ by
  // anything drawn in between.
  m.display.copyTo(frame);
  run::writeVramDump(frame, "moment.bin");
  const std::string name = saveScreenshot(frame, "", aMoment());
  EXPECT_EQ(name, "leaper-20261221-030405.png");

  const DecodedPng png = decode(name);
  EXPECT_TRUE(png.indexed);
  ASSERT_EQ(png.width, 320);
  ASSERT_EQ(png.height, 200);
  ASSERT_EQ(png.palette.size(), 4U);
  const std::string dump = fileBytes("moment.bin");
  ASSERT_EQ(dump.size(), video::kVideoBytes);
  video::VideoMemory vram{};
  std::copy(dump.begin(), dump.end(), vram.begin());
  int mismatches = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const std::uint8_t index = png.indices[static_cast<std::size_t>(y * 320 + x)];
      // The palette is indexed without a bounds check below, so an index outside it has to end the
      // test here.
      ASSERT_LT(index, png.palette.size());
      // Colours are compared, not indices, so the PNG may store its palette in another order than
      // the video memory's and still match.
      const auto expected = video::kPalette[static_cast<std::size_t>(video::pixelAt(vram, x, y))];
      // The count grows for each differing pixel, but only the first five are reported, so a
      // wholly wrong picture does not flood the log. The total is checked after the loops.
      if (!sameColour(png.palette[index], expected) && ++mismatches <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(Screenshot, ATextScreenshotShowsTheCharacterScreenAsTheWindowDrawsIt) {
  video::Frame frame;
  frame.mode = video::ScreenMode::Text;
  const std::string line = "INITIALIZING...";
  std::copy(line.begin(), line.end(), frame.chars.begin());
  // The cursor stands on another row than the text, so its place in the picture is compared as
  // well.
  frame.cursorRow = 2;
  frame.cursorColumn = 3;
  for (const int width : {80, 40}) {
    SCOPED_TRACE(width);
    frame.textWidth = width;
    // Both passes use the same moment and the first file is still there, so the second gets a
    // numbered name; the returned name has to be used to find it.
    const std::string name = saveScreenshot(frame, "", aMoment());
    const DecodedPng png = decode(name);
    // A character is 8 pixels wide: 80 columns give 640 pixels, 40 give 320.
    ASSERT_EQ(png.width, width * 8);
    ASSERT_EQ(png.height, 200);
    // A fresh converter for each width, so nothing from the 80-column picture can reach the
    // 40-column one.
    live::PictureConverter converter;
    const auto& shown = converter.convert(frame);
    ASSERT_EQ(png.indices.size(), shown.size());
    int mismatches = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const video::Rgb colour = png.palette.at(png.indices[i]);
      if (live::argb(colour) != shown[i] && ++mismatches <= 5) ADD_FAILURE() << "pixel " << i;
    }
    EXPECT_EQ(mismatches, 0);
  }
}

TEST_F(Screenshot, AScreenshotTakesTheFirstFreeNameOfItsSecondAndWritesOverNothing) {
  // The plain name counts as the first and numbering starts at 2. With the plain name and -2
  // taken, the next two screenshots get -3 and -4.
  putFileBytes("leaper-20261221-030405.png", "mine");
  putFileBytes("leaper-20261221-030405-2.png", "mine too");
  video::Frame frame;
  EXPECT_EQ(saveScreenshot(frame, "", aMoment()), "leaper-20261221-030405-3.png");
  EXPECT_EQ(saveScreenshot(frame, "", aMoment()), "leaper-20261221-030405-4.png");
  EXPECT_EQ(fileBytes("leaper-20261221-030405.png"), "mine");
  EXPECT_EQ(fileBytes("leaper-20261221-030405-2.png"), "mine too");
  EXPECT_EQ(screenshotName(aMoment(), 12), "leaper-20261221-030405-12.png");
}

TEST_F(Screenshot, AScreenshotThatCannotBeWrittenSaysWhereAndWhy) {
  video::Frame frame;
  try {
    // The folder is not made on the way: a missing one is an error that names the full path.
    saveScreenshot(frame, "no/such/folder", aMoment());
    ADD_FAILURE() << "written";
  } catch (const ScreenshotError& e) {
    EXPECT_EQ(std::string(e.what()),
              "cannot write the screenshot no/such/folder/leaper-20261221-030405.png: No such file or directory");
  }
  // The device opens normally and refuses each write for lack of space. Since stdio buffers, the
  // refusal may show only when the data is flushed, so the writer has to look for errors there
  // too.
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (!full) GTEST_SKIP() << "no /dev/full here";
  EXPECT_THROW(writeIndexedPng(full, pictureOf(frame)), ScreenshotError) << "a full disk is reported";
  // The stream stays the caller's to close, also after the writer has thrown.
  std::fclose(full);
}

}  // namespace
}  // namespace leaper::platform::window
