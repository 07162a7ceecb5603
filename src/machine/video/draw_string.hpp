// Turtle-graphics command strings: a pen that moves from the graphics point and draws the lines it travels.
#pragma once

#include <string_view>

namespace leaper::machine {
class Machine;
}

namespace leaper::video {

void drawString(machine::Machine& m, std::string_view commands);

}  // namespace leaper::video
