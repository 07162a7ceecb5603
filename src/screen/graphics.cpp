// Stand-in until the screen model is built.
#include "screen/graphics.hpp"

#include "screen/machine.hpp"

namespace leaper::screen {
// Every function here has an empty body: a call returns at once, leaves the machine, the video
// memory and the pixel block as they were, and raises no error, whatever the mode or coordinates.
void setScreenMode(Machine&, ScreenMode) {}
void setColors(Machine&, std::optional<int>, std::optional<int>) {}
void clearScreen(Machine&) {}
void plotPoint(Machine&, int, int, int) {}
void drawLine(Machine&, int, int, int, int, int) {}
void drawBox(Machine&, int, int, int, int, int) {}
void fillBox(Machine&, int, int, int, int, int) {}
void paintRegion(Machine&, int, int, int, int) {}
void getBlock(Machine&, int, int, int, int, PixelBlock&) {}
void putBlock(Machine&, int, int, const PixelBlock&, PutAction) {}
void rasterLine(VideoMemory&, int, int, int, int, int) {}
}  // namespace leaper::screen
