// Screen modes and the drawing services of the graphics screen: points, lines, boxes, fills and pixel blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "machine/video/video_memory.hpp"

namespace leaper::machine {
class Machine;
}

namespace leaper::video {

// The current graphics point and drawing colour shared by the drawing services.
struct GraphicsState {
  int pointX = 160;
  int pointY = 100;
  int drawColour = 3;
  friend bool operator==(const GraphicsState&, const GraphicsState&) = default;
};

// Drawing needs the graphics screen: in text mode every drawing service raises IllegalFunctionCall.
void requireGraphicsMode(const machine::Machine& m);

void setScreenMode(machine::Machine& m, ScreenMode mode);
// The colour selection. The picture always shows background 0 with palette 0 (kPalette), the only selection the
// game makes, so nothing is kept; like every graphics call it needs the graphics screen.
void setColors(machine::Machine& m, std::optional<int> background, std::optional<int> palette = std::nullopt);
void clearScreen(machine::Machine& m);
void plotPoint(machine::Machine& m, int x, int y, int colour = 3);
void drawLine(machine::Machine& m, int x1, int y1, int x2, int y2, int colour = 3);
void drawBox(machine::Machine& m, int x1, int y1, int x2, int y2, int colour = 3);
void fillBox(machine::Machine& m, int x1, int y1, int x2, int y2, int colour = 3);
void paintRegion(machine::Machine& m, int x, int y, int paintColour, int borderColour);

// A line between two points, both ends clamped onto the screen, both end points set: the drawing rule that
// drawLine and the draw strings share. Works on the memory alone and changes no drawing state.
void rasterLine(VideoMemory& vram, int x1, int y1, int x2, int y2, int colour);

}  // namespace leaper::video
