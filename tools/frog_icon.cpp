// Draws the game's frog with the game's own drawing code and writes it as a square PNG icon of the given size:
// each screen pixel an equal block of icon pixels (sharp edges), in the screen's colours, on a clear background.
//
//   frog_icon SIZE FILE.png
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "game/frog.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/files/posix_file_system.hpp"
#include "machine/devices.hpp"
#include "machine/machine.hpp"
#include "machine/video/graphics.hpp"

namespace {

using namespace leaper;

using game::kSpotHeight;
using game::kSpotWidth;

// Where the frog's spot is drawn: where a game's first frog stands.
constexpr int kSpotX = 120;
constexpr int kSpotY = game::spotTop(game::kStartRow);

// The colour index of each pixel of the frog's spot, row by row, as the game draws it.
std::vector<int> drawnFrog() {
  machine::Devices devices;
  platform::files::PosixFileSystem fileSystem;
  platform::headless::HeadlessPlatform host(devices);
  machine::Machine machine(host, devices, fileSystem);
  video::setScreenMode(machine, video::ScreenMode::Graphics);
  game::drawFrog(machine, kSpotX, kSpotY);
  std::vector<int> spot;
  for (int y = 0; y < kSpotHeight; ++y)
    for (int x = 0; x < kSpotWidth; ++x) spot.push_back(video::pixelAt(devices.display.state().vram, kSpotX + x, kSpotY + y));
  return spot;
}

// RGBA rows of a size x size icon: the spot scaled by the largest whole factor that fits, centred; colour 0 clear.
std::vector<png_byte> iconPixels(const std::vector<int>& spot, int size) {
  const int scale = std::max(1, size / std::max(kSpotWidth, kSpotHeight));
  const int left = (size - kSpotWidth * scale) / 2;
  const int top = (size - kSpotHeight * scale) / 2;
  std::vector<png_byte> rgba(static_cast<std::size_t>(4 * size * size), 0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int sx = (x - left) / scale, sy = (y - top) / scale;
      if (x < left || y < top || sx >= kSpotWidth || sy >= kSpotHeight) continue;
      const int colour = spot[static_cast<std::size_t>(sy * kSpotWidth + sx)];
      if (colour == 0) continue;
      const auto& rgb = video::kPalette[static_cast<std::size_t>(colour)];
      png_byte* pixel = &rgba[static_cast<std::size_t>(4 * (y * size + x))];
      pixel[0] = rgb.r;
      pixel[1] = rgb.g;
      pixel[2] = rgb.b;
      pixel[3] = 0xFF;
    }
  }
  return rgba;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: frog_icon SIZE FILE.png\n");
    return 2;
  }
  const int size = std::atoi(argv[1]);
  if (size < kSpotWidth || size > 1024) {
    std::fprintf(stderr, "frog_icon: the size must be %d-1024, not %s\n", kSpotWidth, argv[1]);
    return 2;
  }
  try {
    const auto rgba = iconPixels(drawnFrog(), size);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    const int written = png_image_write_to_file(&image, argv[2], 0, rgba.data(), 0, nullptr);
    const std::string message = image.message;
    png_image_free(&image);
    if (!written) {
      std::fprintf(stderr, "frog_icon: cannot write %s: %s\n", argv[2], message.c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "frog_icon: %s\n", e.what());
    return 1;
  }
  return 0;
}
