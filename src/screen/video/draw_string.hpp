// Turtle-graphics command strings: a pen that moves from the graphics point and draws the lines it travels.
#pragma once

#include <string_view>

namespace leaper::screen {

class Machine;

// What the interpreter keeps between calls (never changed by the game's strings).
struct DrawStringState {
  int scale = 4;
  int angle = 0;
};

void drawString(Machine& m, std::string_view commands);

}  // namespace leaper::screen
