// The dumps: the raw graphics memory, the picture through the palette, and the screen read back as text.
#include "platform/run/dumps.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/video/font.hpp"
#include "support/scratch_directory.hpp"

namespace leaper::platform::run {
namespace {

class Dumps : public ::testing::Test {
 protected:
  std::string file(const char* name) const { return (scratch / name).string(); }

  testing::ScratchFolder scratch;
};

// Draws a character into a graphics text cell the way text output does: its glyph in `ink` on colour 0.
void drawCell(video::Frame& f, int row, int column, std::uint8_t character, int ink = 3) {
  const auto& glyph = video::glyphOf(character);
  for (int dy = 0; dy < 8; ++dy)
    for (int dx = 0; dx < 8; ++dx)
      video::setPixel(f.vram, column * 8 + dx, row * 8 + dy, (glyph[dy] & (0x80 >> dx)) ? ink : 0);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "the last line has no line end";
  return out;
}

TEST_F(Dumps, VramIsTheSixteenKilobytesAsTheyStand) {
  video::Frame f;
  for (std::size_t i = 0; i < f.vram.size(); ++i) f.vram[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  writeVramDump(f, file("v.bin"));
  const auto bytes = testing::fileBytes(file("v.bin"));
  ASSERT_EQ(bytes.size(), video::kVideoBytes);
  EXPECT_EQ(0, std::memcmp(bytes.data(), f.vram.data(), bytes.size()));
}

TEST_F(Dumps, PngShowsTheGraphicsScreenThroughThePalette) {
  video::Frame f;
  f.mode = video::ScreenMode::Text;  // the graphics memory is shown whatever the mode
  video::setPixel(f.vram, 0, 0, 1);
  video::setPixel(f.vram, 319, 0, 2);
  video::setPixel(f.vram, 5, 1, 3);
  video::setPixel(f.vram, 319, 199, 3);
  writePngDump(f, file("p.png"));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, file("p.png").c_str())) << image.message;
  EXPECT_EQ(image.width, 320U);
  EXPECT_EQ(image.height, 200U);
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
  const auto at = [&](int x, int y) {
    const std::size_t i = 3 * (static_cast<std::size_t>(y) * 320 + static_cast<std::size_t>(x));
    return std::vector<int>{rgb[i], rgb[i + 1], rgb[i + 2]};
  };
  EXPECT_EQ(at(0, 0), (std::vector<int>{0x00, 0xAA, 0x00}));
  EXPECT_EQ(at(319, 0), (std::vector<int>{0xAA, 0x00, 0x00}));
  EXPECT_EQ(at(5, 1), (std::vector<int>{0xAA, 0x55, 0x00}));
  EXPECT_EQ(at(319, 199), (std::vector<int>{0xAA, 0x55, 0x00}));
  EXPECT_EQ(at(1, 0), (std::vector<int>{0, 0, 0}));
}

TEST_F(Dumps, GraphicsTextReadsEachCellBackByItsGlyph) {
  video::Frame f;
  f.mode = video::ScreenMode::Graphics;
  const std::string word = "Leaper 1!";
  for (std::size_t i = 0; i < word.size(); ++i)
    drawCell(f, 23, 10 + static_cast<int>(i), static_cast<std::uint8_t>(word[i]));
  drawCell(f, 0, 0, 'A', 1);                // right shape, wrong colour
  video::setPixel(f.vram, 8 * 39 + 3, 8 * 24 + 4, 3);  // a lone pixel is no character
  for (int dy = 0; dy < 8; ++dy)                         // a solid block, as the line editor's cursor
    for (int dx = 0; dx < 8; ++dx) video::setPixel(f.vram, 8 + dx, dy, 3);

  const auto rows = lines(screenText(f));
  ASSERT_EQ(rows.size(), 25U);
  for (const auto& row : rows) EXPECT_EQ(row.size(), 40U);
  EXPECT_EQ(rows[23], std::string(10, ' ') + word + std::string(40 - 10 - word.size(), ' '));
  EXPECT_EQ(rows[0].substr(0, 3), "?? ");
  EXPECT_EQ(rows[24], std::string(39, ' ') + "?");
  EXPECT_EQ(rows[12], std::string(40, ' '));
}

TEST_F(Dumps, TextModeGivesTheEightyCharactersOfEachRow) {
  video::Frame f;
  f.mode = video::ScreenMode::Text;
  f.chars.fill(' ');
  const std::string hello = "Compiled LEAPER";
  std::copy(hello.begin(), hello.end(), f.chars.begin() + 13 * 80 + 4);
  f.chars[24 * 80 + 79] = 0xDB;
  writeTextDump(f, file("t.txt"));
  const auto text = testing::fileBytes(file("t.txt"));
  EXPECT_EQ(text.size(), 25U * 81U);
  const auto rows = lines(text);
  ASSERT_EQ(rows.size(), 25U);
  EXPECT_EQ(rows[13], std::string(4, ' ') + hello + std::string(80 - 4 - hello.size(), ' '));
  EXPECT_EQ(rows[24].back(), '\xDB');
}

TEST_F(Dumps, AnUnwritableFileIsADumpError) {
  const video::Frame f;
  const auto missing = file("no_such_folder/out");
  EXPECT_THROW(writeVramDump(f, missing), DumpError);
  EXPECT_THROW(writeTextDump(f, missing), DumpError);
  EXPECT_THROW(writePngDump(f, missing), DumpError);
  EXPECT_THROW(writeVramDump(f, scratch.path().string()), DumpError);
}

// A dump to a device that takes no bytes (a full disk behaves the same) fails with the reason and leaves the
// path as it was: the device node stays. Root makes its own full device in the scratch folder; anyone else uses
// the system's, which they could not remove anyway.
TEST_F(Dumps, AFailedWriteSaysWhyAndRemovesNothing) {
  std::string full = file("full");
  if (::mknod(full.c_str(), S_IFCHR | 0666, ::makedev(1, 7)) != 0) full = "/dev/full";
  const video::Frame f;
  const std::pair<const char*, void (*)(const video::Frame&, const std::string&)> dumps[] = {
      {"vram", writeVramDump}, {"text", writeTextDump}, {"png", writePngDump}};
  for (const auto& [kind, dump] : dumps) {
    SCOPED_TRACE(kind);
    try {
      dump(f, full);
      ADD_FAILURE() << "written";
    } catch (const DumpError& e) {
      EXPECT_EQ(std::string(e.what()), "cannot write the dump " + full + ": " + std::strerror(ENOSPC));
    }
    EXPECT_TRUE(std::filesystem::is_character_file(full));
  }
}

}  // namespace
}  // namespace leaper::platform::run
