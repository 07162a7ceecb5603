// Screenshots as indexed PNG files.
#include "platform/window/screenshot.hpp"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/live/picture.hpp"

namespace leaper::platform::window {
namespace {

// Takes more screenshots within one second than anyone will, and still ends.
constexpr int kMaxCount = 10000;

// Each narrowing cast keeps the low eight bits of the shifted value, so the alpha byte drops out:
// 0xFFFFFF55 becomes 255, 255, 85.
video::Rgb rgbOf(std::uint32_t argb) {
  return video::Rgb{static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                     static_cast<std::uint8_t>(argb)};
}

}  // namespace

IndexedPicture pictureOf(const video::Frame& frame) {
  IndexedPicture picture;
  if (frame.mode == video::ScreenMode::Graphics) {
    picture.width = video::kScreenWidth;
    picture.height = video::kScreenHeight;
    picture.palette.assign(video::kPalette.begin(), video::kPalette.end());
    picture.indices.reserve(static_cast<std::size_t>(picture.width * picture.height));
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x)
        picture.indices.push_back(static_cast<std::uint8_t>(video::pixelAt(frame.vram, x, y)));
    return picture;
  }
  // The text screen as the window draws it, in the window's two colours.
  live::PictureConverter converter;
  const auto& pixels = converter.convert(frame);
  picture.width = converter.size().width;
  picture.height = converter.size().height;
  picture.palette = {rgbOf(live::kTextBackground), rgbOf(live::kTextForeground)};
  picture.indices.reserve(pixels.size());
  // The indices must follow the palette's order above: background is 0, foreground 1. A pixel that
  // is not exactly the foreground colour counts as background.
  for (const std::uint32_t pixel : pixels) picture.indices.push_back(pixel == live::kTextForeground ? 1 : 0);
  return picture;
}

void writeIndexedPng(std::FILE* file, const IndexedPicture& picture) {
  std::vector<png_byte> colourMap;
  for (const auto& c : picture.palette) colourMap.insert(colourMap.end(), {c.r, c.g, c.b});
  // libpng's simplified API expects the structure zeroed, with its version set, before the first
  // call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(picture.palette.size());
  // The 0 asks for no conversion to 8 bits. The row stride equals the width because each pixel is
  // one index byte and rows have no padding.
  const int written =
      png_image_write_to_stdio(&image, file, 0, picture.indices.data(), picture.width, colourMap.data());
  const std::string message = image.message;
  png_image_free(&image);
  // Flushing brings out write errors that stdio's buffer would otherwise hide until later. It runs
  // only if libpng succeeded, so the reason comes from errno for a failed flush and from libpng's
  // message otherwise.
  if (!written || std::fflush(file) != 0) throw ScreenshotError(written ? std::strerror(errno) : message);
}

std::string screenshotName(const std::tm& t, int count) {
  char name[64];
  // tm_year counts from 1900 and tm_mon from 0, so 124, 2 and 5 print as 20240305. A leap second,
  // 60, is named as 59; if that name is taken, saveScreenshot moves on to the next count.
  std::snprintf(name, sizeof name, "leaper-%04d%02d%02d-%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, std::min(t.tm_sec, 59));
  std::string result = name;
  if (count > 1) result += "-" + std::to_string(count);
  return result + ".png";
}

std::string saveScreenshot(const video::Frame& frame, const std::string& folder, const std::tm& localTime) {
  // Built once, before a file is created, and reused whichever name turns out to be free.
  const IndexedPicture picture = pictureOf(frame);
  for (int count = 1; count <= kMaxCount; ++count) {
    const std::string path = (folder.empty() ? "" : folder + "/") + screenshotName(localTime, count);
    // Created here, never opened if it exists: a screenshot writes over nothing.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already taken leads to the next count; other errors, such as a folder that does
    // not allow writing, end the search at once.
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) throw ScreenshotError("cannot write the screenshot " + path + ": " + std::strerror(errno));
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
      // The reason is copied first because close may change errno.
      const std::string why = std::strerror(errno);
      ::close(fd);
      throw ScreenshotError("cannot write the screenshot " + path + ": " + why);
    }
    try {
      writeIndexedPng(file, picture);
    } catch (const ScreenshotError& e) {
      // After fdopen succeeds the stream owns the descriptor, so fclose alone releases both.
      std::fclose(file);
      throw ScreenshotError("cannot write the screenshot " + path + ": " + e.what());
    }
    // Closing can still report a failed write, so the path is returned only after it succeeds. The
    // stream is gone either way and must not be closed again.
    if (std::fclose(file) != 0)
      throw ScreenshotError("cannot write the screenshot " + path + ": " + std::strerror(errno));
    return path;
  }
  throw ScreenshotError("cannot write a screenshot: every name of this second up to -" + std::to_string(kMaxCount) +
                        " is taken");
}

void takeScreenshot(const video::Display& display) {
  video::Frame shot;
  // Encoding and writing work on this copy, not on the shared display.
  display.copyTo(shot);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // A screenshot that cannot be written is reported here and does not pass the error on to the
  // caller.
  try {
    std::fprintf(stderr, "leaper: screenshot %s\n", saveScreenshot(shot, "", local).c_str());
  } catch (const ScreenshotError& e) {
    std::fprintf(stderr, "leaper: %s\n", e.what());
  }
}

}  // namespace leaper::platform::window
