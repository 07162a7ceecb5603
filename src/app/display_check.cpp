// Stand-in until the display check is built.
#include "app/display_check.hpp"

#include "screen/machine.hpp"

namespace leaper::app {
bool checkDisplay(screen::Machine&) { return true; }
}  // namespace leaper::app
