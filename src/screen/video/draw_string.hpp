// Turtle-graphics command strings: a pen that moves from the graphics point and draws the lines it travels.
#pragma once

#include <string_view>

namespace leaper::screen {

class Machine;

void drawString(Machine& m, std::string_view commands);

}  // namespace leaper::screen
