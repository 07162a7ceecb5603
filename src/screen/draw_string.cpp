// Stand-in until the draw strings are built.
#include "screen/draw_string.hpp"

#include "screen/machine.hpp"

namespace leaper::screen {
void drawString(Machine&, std::string_view) {}
}  // namespace leaper::screen
