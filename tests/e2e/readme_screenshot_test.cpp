// The README's screenshot is the game's own picture: the committed docs/playfield.png holds, pixel for pixel,
// what a fresh headless run of its script dumps, so a change of the playfield cannot leave an old picture behind.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/binary_run.hpp"

namespace leaper::e2e {
namespace {

namespace fs = std::filesystem;

// Both pictures are decoded to the same four bytes per pixel before they are compared, so a
// difference in PNG compression or stored colour type does not count. The script has to succeed
// first, then the sizes have to agree, and only then are pixels compared, because one offset
// indexes both buffers. A picture that cannot be read keeps size 0 x 0, which the size checks turn
// into a stop.
struct Picture {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  std::vector<png_byte> rgba;
};

Picture readPng(const fs::path& path) {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    ADD_FAILURE() << path << ": " << image.message;
    return picture;
  }
  image.format = PNG_FORMAT_RGBA;
  // The size macro uses the format, so RGBA has to be set first: 320 x 200 x 4 gives 256000 bytes.
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) == 0) {
    ADD_FAILURE() << path << ": " << image.message;
    return picture;
  }
  picture.width = image.width;
  picture.height = image.height;
  return picture;
}

class ReadmeScreenshot : public testing::BinaryRun {};

TEST_F(ReadmeScreenshot, TheCommittedPictureIsWhatTheGameDumpsToday) {
  const fs::path fresh = dir_ / "playfield.png";
  const std::string command = "'" LEAPER_SOURCE_DIR "/scripts/screenshot.sh' '" LEAPER_BINARY "' '" +
                              fresh.string() + "' > '" + (dir_ / "log.txt").string() + "' 2>&1";
  const int raw = std::system(command.c_str());
  // The raw value is a wait status, not an exit code, so it is unpacked; a script killed by a
  // signal fails here too.
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << contents("log.txt");

  const Picture committed = readPng(LEAPER_SOURCE_DIR "/docs/playfield.png");
  const Picture made = readPng(fresh);
  ASSERT_EQ(made.width, 320U);
  ASSERT_EQ(made.height, 200U);
  ASSERT_EQ(committed.width, made.width);
  ASSERT_EQ(committed.height, made.height);
  std::size_t differing = 0;
  // Each step of 4 is one pixel, counted once however many of its channels differ.
  for (std::size_t i = 0; i < made.rgba.size(); i += 4)
    if (!std::equal(&made.rgba[i], &made.rgba[i] + 4, &committed.rgba[i])) ++differing;
  EXPECT_EQ(differing, 0U) << "docs/playfield.png is out of date: `make screenshot` makes it again";
}

}  // namespace
}  // namespace leaper::e2e
