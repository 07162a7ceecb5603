// Stand-in until the joystick is built.
#include "screen/joystick.hpp"

#include "screen/machine.hpp"

namespace leaper::screen {
int readStick(Machine&, int) { return 0; }
}  // namespace leaper::screen
