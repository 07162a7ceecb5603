// The dumps a script asks for: the graphics memory as raw bytes, the graphics screen as a PNG picture through
// the palette, and the screen read back as text, cell by cell, through the font.
#include "platform/run/dumps.hpp"

// The browser build has no picture library: there a picture dump fails as an unwritable one does.
#ifndef LEAPER_NO_PNG
#include <png.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "machine/video/font.hpp"
#include "platform/run/output_check.hpp"

namespace leaper::platform::run {
namespace {

constexpr int kCellSize = 8;
constexpr int kGraphicsColumns = video::kScreenWidth / kCellSize;
constexpr int kGlyphColour = 3;

[[noreturn]] void cannotWrite(const std::string& path, const std::string& why) {
  throw DumpError("cannot write the dump " + path + ": " + why);
}

void writeFile(const std::string& path, const void* data, std::size_t size) {
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file(openOutputFile(path));
  if (!file) cannotWrite(path, std::strerror(errno));
  if (std::fwrite(data, 1, size, file.get()) != size) cannotWrite(path, std::strerror(errno));
  if (std::fclose(file.release()) != 0) cannotWrite(path, std::strerror(errno));
}

// The character a graphics text cell shows: its glyph in colour 3 on 0, a space when it is all 0, '?' otherwise.
std::uint8_t cellCharacter(const video::VideoMemory& vram, int row, int column) {
  video::Glyph rows{};
  for (int dy = 0; dy < kCellSize; ++dy) {
    for (int dx = 0; dx < kCellSize; ++dx) {
      const int colour = video::pixelAt(vram, column * kCellSize + dx, row * kCellSize + dy);
      if (colour != 0 && colour != kGlyphColour) return '?';
      if (colour == kGlyphColour) rows[dy] = static_cast<std::uint8_t>(rows[dy] | (0x80 >> dx));
    }
  }
  return video::characterOfGlyph(rows).value_or('?');
}

}  // namespace

std::string screenText(const video::Frame& frame) {
  std::string out;
  if (frame.mode == video::ScreenMode::Graphics) {
    out.reserve(video::kTextRows * (kGraphicsColumns + 1));
    for (int row = 0; row < video::kTextRows; ++row) {
      for (int column = 0; column < kGraphicsColumns; ++column)
        out += static_cast<char>(cellCharacter(frame.vram, row, column));
      out += '\n';
    }
    return out;
  }
  out.reserve(video::kTextRows * (video::kTextColumnsMax + 1));
  for (int row = 0; row < video::kTextRows; ++row) {
    const auto* start = frame.chars.data() + row * video::kTextColumnsMax;
    out.append(reinterpret_cast<const char*>(start), video::kTextColumnsMax);
    out += '\n';
  }
  return out;
}

void writeVramDump(const video::Frame& frame, const std::string& path) {
  writeFile(path, frame.vram.data(), frame.vram.size());
}

void writeTextDump(const video::Frame& frame, const std::string& path) {
  const std::string text = screenText(frame);
  writeFile(path, text.data(), text.size());
}

void writeDump(const ScriptEvent& event, const video::Frame& frame) {
  switch (event.kind) {
    case ScriptEvent::Kind::Vram: return writeVramDump(frame, event.path);
    case ScriptEvent::Kind::Png: return writePngDump(frame, event.path);
    case ScriptEvent::Kind::Text: return writeTextDump(frame, event.path);
    default: return;
  }
}

#ifdef LEAPER_NO_PNG
void writePngDump(const video::Frame&, const std::string& path) {
  cannotWrite(path, "pictures are not made in the browser build (vram and text dumps are)");
}
#else
void writePngDump(const video::Frame& frame, const std::string& path) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(3 * video::kScreenWidth * video::kScreenHeight);
  for (int y = 0; y < video::kScreenHeight; ++y) {
    for (int x = 0; x < video::kScreenWidth; ++x) {
      const auto& colour = video::kPalette[static_cast<std::size_t>(video::pixelAt(frame.vram, x, y))];
      rgb.insert(rgb.end(), {colour.r, colour.g, colour.b});
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = video::kScreenWidth;
  image.height = video::kScreenHeight;
  image.format = PNG_FORMAT_RGB;
  // Made in memory and written like the other dumps: libpng's own file writer removes the file at its path when
  // a write fails, which may be a device node or a file that was there before.
  png_alloc_size_t size = 0;
  std::vector<std::uint8_t> png;
  bool made = png_image_write_get_memory_size(image, size, 0, rgb.data(), 0, nullptr) != 0;
  if (made) {
    png.resize(size);
    made = png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr) != 0;
  }
  const std::string message = image.message;
  png_image_free(&image);
  if (!made) cannotWrite(path, message);
  writeFile(path, png.data(), size);
}
#endif

}  // namespace leaper::platform::run
