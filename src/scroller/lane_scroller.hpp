// The lane scroller: rotates the eleven lanes of the playfield sideways in screen memory, by whole words.
#pragma once

#include <array>
#include <cstdint>

#include "machine/video/video_memory.hpp"

namespace leaper::machine {
class Machine;
}

namespace leaper::scroller {

// Words of 8 pixels per tick for lanes 0-10 (rows 1-11); positive moves towards larger x.
inline constexpr std::array<std::int8_t, 11> kSpeedTable{1, -1, 2, -1, 2, 0, 1, -1, 2, -2, -1};

void scrollLanes(video::VideoMemory& vram);
void scrollLanes(machine::Machine& m);

}  // namespace leaper::scroller
