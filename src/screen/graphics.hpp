// Screen modes and the drawing services of the graphics screen: points, lines, boxes, fills and pixel blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "screen/video_memory.hpp"

namespace leaper::screen {

class Machine;

// The current graphics point and drawing colour shared by the drawing services, and the colour selection.
struct GraphicsState {
  int pointX = 160;
  int pointY = 100;
  int drawColour = 3;
  int background = 0;
  int palette = 0;
};

// How putBlock combines a block pixel p with the screen pixel s. The values are the codes callers pass.
enum class PutAction : int { Xor = -1, Set = 0, Reset = 1, Or = 2, And = 3 };

// A captured rectangle: word 0 the width in bits, word 1 the height, then byte-aligned packed rows
// (words little-endian), within a fixed capacity in bytes.
class PixelBlock {
 public:
  explicit PixelBlock(std::size_t capacityBytes = 48) : bytes_(capacityBytes, 0) {}
  std::size_t capacity() const { return bytes_.size(); }
  std::uint16_t word(std::size_t k) const {
    return static_cast<std::uint16_t>(bytes_[2 * k] | (bytes_[2 * k + 1] << 8));
  }
  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Drawing needs the graphics screen: in text mode every drawing service raises IllegalFunctionCall.
void requireGraphicsMode(const Machine& m);

void setScreenMode(Machine& m, ScreenMode mode);
void setColors(Machine& m, std::optional<int> background, std::optional<int> palette = std::nullopt);
void clearScreen(Machine& m);
void plotPoint(Machine& m, int x, int y, int colour = 3);
void drawLine(Machine& m, int x1, int y1, int x2, int y2, int colour = 3);
void drawBox(Machine& m, int x1, int y1, int x2, int y2, int colour = 3);
void fillBox(Machine& m, int x1, int y1, int x2, int y2, int colour = 3);
void paintRegion(Machine& m, int x, int y, int paintColour, int borderColour);
void getBlock(Machine& m, int x1, int y1, int x2, int y2, PixelBlock& block);
void putBlock(Machine& m, int x, int y, const PixelBlock& block, PutAction action = PutAction::Xor);

// A line between two points, both ends clamped onto the screen, both end points set: the drawing rule that
// drawLine and the draw strings share. Works on the memory alone and changes no drawing state.
void rasterLine(VideoMemory& vram, int x1, int y1, int x2, int y2, int colour);

}  // namespace leaper::screen
