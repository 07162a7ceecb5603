// The drawing services of the graphics screen: modes, points, lines, boxes and the flood fill. Every service
// writes the memory in one edit of the display, so the window never sees a drawing half done by a lock per pixel.
#include "machine/video/graphics.hpp"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "machine/files/run_error.hpp"
#include "machine/machine.hpp"
#include "machine/video/text_output.hpp"

namespace leaper::video {
namespace {

// Drawing calls share one order: check the mode, record the last point and colour in m.graphics,
// then change pixels inside a display edit. The recorded point keeps the caller's raw coordinates,
// while the pixel helpers pull theirs onto the screen, so the state can move even when no pixel
// changes. Mode changes and clears run in either mode and home the text position before wiping
// memory.
constexpr int kCentreX = kScreenWidth / 2;
constexpr int kCentreY = kScreenHeight / 2;
constexpr int kGraphicsTextWidth = 40;
constexpr int kTextModeWidth = 80;

int clampX(int x) { return std::clamp(x, 0, kScreenWidth - 1); }
int clampY(int y) { return std::clamp(y, 0, kScreenHeight - 1); }
bool onScreen(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

void setDrawingState(machine::Machine& m, int x, int y, int colour) {
  m.graphics.pointX = x;
  m.graphics.pointY = y;
  m.graphics.drawColour = colour;
}

// Corners may come in either order. Clamping after the min and max keeps left <= right and top <=
// bottom, so the loops stay inside the memory.
void fillClamped(VideoMemory& vram, int x1, int y1, int x2, int y2, int colour) {
  const int left = clampX(std::min(x1, x2));
  const int right = clampX(std::max(x1, x2));
  const int top = clampY(std::min(y1, y2));
  const int bottom = clampY(std::max(y1, y2));
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) setPixel(vram, x, y, colour);
}

// Span fill: every pixel reachable from (x, y) through horizontal and vertical neighbours that do not have the
// border colour gets the paint colour. A visited map keeps it finite whatever the two colours are.
void floodFill(VideoMemory& vram, int x, int y, int paintColour, int borderColour) {
  // Painted pixels still differ from the border whenever the two colours differ, so without these
  // marks neighbouring rows would seed each other endlessly.
  std::vector<bool> visited(static_cast<std::size_t>(kScreenWidth * kScreenHeight), false);
  const auto open = [&](int px, int py) {
    return !visited[static_cast<std::size_t>(py * kScreenWidth + px)] && pixelAt(vram, px, py) != borderColour;
  };
  std::vector<std::pair<int, int>> seeds{{x, y}};
  while (!seeds.empty()) {
    const auto [sx, sy] = seeds.back();
    seeds.pop_back();
    // A seed may have been covered by another span since it was pushed.
    if (!open(sx, sy)) continue;
    int left = sx;
    while (left > 0 && open(left - 1, sy)) --left;
    int right = sx;
    while (right < kScreenWidth - 1 && open(right + 1, sy)) ++right;
    for (int px = left; px <= right; ++px) {
      visited[static_cast<std::size_t>(sy * kScreenWidth + px)] = true;
      setPixel(vram, px, sy, paintColour);
    }
    // One seed per open run is enough, since popping it widens the span both ways, even past left
    // and right. With a span of 10 to 20 and a border pixel at 15 in the next row, the seeds are
    // 10 and 16.
    for (const int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= kScreenHeight) continue;
      bool inRun = false;
      for (int px = left; px <= right; ++px) {
        const bool o = open(px, ny);
        if (o && !inRun) seeds.emplace_back(px, ny);
        inRun = o;
      }
    }
  }
}

}  // namespace

// Runs before anything else in its callers here, so a refused call leaves point, colour and pixels
// as they were.
void requireGraphicsMode(const machine::Machine& m) {
  if (m.display.state().mode != ScreenMode::Graphics) throw files::RunError(files::ErrorCode::IllegalFunctionCall, files::RaisePlace::GraphicsModeRequired);
}

void setScreenMode(machine::Machine& m, ScreenMode mode) {
  m.text.row = 1;
  m.text.column = 1;
  // Entering text mode leaves the graphics point alone; drawColour survives either change.
  if (mode == ScreenMode::Graphics) {
    m.graphics.pointX = kCentreX;
    m.graphics.pointY = kCentreY;
  }
  m.display.edit([&](Frame& f) {
    f.mode = mode;
    f.textWidth = mode == ScreenMode::Graphics ? kGraphicsTextWidth : kTextModeWidth;
    // Both stores are wiped whichever mode is chosen, even if it is already the current one.
    f.vram.fill(0);
    f.chars.fill(' ');
    syncTextCursor(m, f);
  });
}

void setColors(machine::Machine& m, std::optional<int> /*background*/, std::optional<int> /*palette*/) {
  requireGraphicsMode(m);
}

void clearScreen(machine::Machine& m) {
  m.text.row = 1;
  m.text.column = 1;
  m.graphics.pointX = kCentreX;
  m.graphics.pointY = kCentreY;
  // Unlike setScreenMode, this wipes just the store of the current mode, though the graphics point
  // is recentred in both.
  m.display.edit([&](Frame& f) {
    if (f.mode == ScreenMode::Graphics)
      f.vram.fill(0);
    else
      f.chars.fill(' ');
    syncTextCursor(m, f);
  });
}

void plotPoint(machine::Machine& m, int x, int y, int colour) {
  requireGraphicsMode(m);
  setDrawingState(m, x, y, colour);
  // A point off the screen is dropped, not clamped as line ends are, but it still becomes the
  // current point.
  if (onScreen(x, y)) m.display.edit([&](Frame& f) { setPixel(f.vram, x, y, colour); });
}

void drawLine(machine::Machine& m, int x1, int y1, int x2, int y2, int colour) {
  requireGraphicsMode(m);
  setDrawingState(m, x2, y2, colour);
  m.display.edit([&](Frame& f) { rasterLine(f.vram, x1, y1, x2, y2, colour); });
}

void drawBox(machine::Machine& m, int x1, int y1, int x2, int y2, int colour) {
  requireGraphicsMode(m);
  setDrawingState(m, x2, y2, colour);
  m.display.edit([&](Frame& f) {
    rasterLine(f.vram, x1, y1, x2, y1, colour);
    rasterLine(f.vram, x2, y1, x2, y2, colour);
    rasterLine(f.vram, x2, y2, x1, y2, colour);
    rasterLine(f.vram, x1, y2, x1, y1, colour);
  });
}

void fillBox(machine::Machine& m, int x1, int y1, int x2, int y2, int colour) {
  requireGraphicsMode(m);
  setDrawingState(m, x2, y2, colour);
  m.display.edit([&](Frame& f) { fillClamped(f.vram, x1, y1, x2, y2, colour); });
}

void paintRegion(machine::Machine& m, int x, int y, int paintColour, int borderColour) {
  requireGraphicsMode(m);
  setDrawingState(m, x, y, paintColour);
  const int sx = clampX(x);
  const int sy = clampY(y);
  // Starting on the border paints nothing, though point and colour are already recorded. The masks
  // matter because floodFill compares the border with stored two-bit pixels: 7 must act as 3.
  if (pixelAt(m.display.state().vram, sx, sy) == (borderColour & 3)) return;
  m.display.edit([&](Frame& f) { floodFill(f.vram, sx, sy, paintColour & 3, borderColour & 3); });
}

void rasterLine(VideoMemory& vram, int x1, int y1, int x2, int y2, int colour) {
  // Clamping the ends is not clipping: moving one end can change the slope.
  x1 = clampX(x1);
  y1 = clampY(y1);
  x2 = clampX(x2);
  y2 = clampY(y2);
  const int dx = std::abs(x2 - x1);
  const int dy = std::abs(y2 - y1);
  const int stepX = x2 >= x1 ? 1 : -1;
  const int stepY = y2 >= y1 ? 1 : -1;
  // The lines the general walk below draws without a sideways step, drawn straight: a row (its scan line's
  // bytes found once), a column and a diagonal of 45 degrees. The same pixels.
  if (dy == 0) {
    std::uint8_t* line = vram.data() + pixelOffset(0, y1);
    // Repeats the colour in all four pixels of a byte: 2 * 0x55 = 0xAA.
    const int fill = (colour & 3) * 0x55;
    for (int x = std::min(x1, x2), last = std::max(x1, x2); x <= last; ++x) {
      const int mask = 3 << pixelShift(x);
      std::uint8_t& byte = line[x / 4];
      byte = static_cast<std::uint8_t>((byte & ~mask) | (fill & mask));
    }
    return;
  }
  if (dx == 0 || dx == dy) {
    for (int i = 0, x = x1, y = y1; i <= dy; ++i, y += stepY, x += dx == 0 ? 0 : stepX) setPixel(vram, x, y, colour);
    return;
  }
  const bool yMajor = dy >= dx;
  const int major = yMajor ? dy : dx;
  const int minor = yMajor ? dx : dy;
  // Starting at half centres the sideways steps. From (0,0) to (5,2), error starts at 2 and y runs
  // 0, 0, 1, 1, 2, 2, ending on the far point.
  int error = major / 2;
  int x = x1;
  int y = y1;
  for (int i = 0; i <= major; ++i) {
    setPixel(vram, x, y, colour);
    error += minor;
    // Here minor < major, so one subtraction always brings error back below major.
    if (error >= major) {
      error -= major;
      if (yMajor)
        x += stepX;
      else
        y += stepY;
    }
    if (yMajor)
      y += stepY;
    else
      x += stepX;
  }
}

}  // namespace leaper::video
