// Stand-in until the lane scroller is built.
#include "scroller/lane_scroller.hpp"

#include "screen/machine.hpp"

namespace leaper::scroller {
void installScroller() {}
void scrollLanes(screen::VideoMemory&) {}
void scrollLanes(screen::Machine&) {}
}  // namespace leaper::scroller
