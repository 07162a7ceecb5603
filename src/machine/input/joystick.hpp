// The analogue joystick as the game reads it: four stored axis values, sampled together.
#pragma once

#include <array>

namespace leaper::machine {
class Machine;
}

namespace leaper::input {

// First joystick x and y, second joystick x and y; 0-255, all 0 at the start.
struct StickState {
  std::array<int, 4> axes{};
  friend bool operator==(const StickState&, const StickState&) = default;
};

// Axis 0 samples all four and returns the first x; axes 1-3 return the stored values.
int readStick(machine::Machine& m, int axis);

}  // namespace leaper::input
