// The joystick: one sample of all four axes, kept for the reads that follow it.
#include "screen/input/joystick.hpp"

#include "screen/files/run_error.hpp"
#include "screen/machine.hpp"

namespace leaper::screen {

int readStick(Machine& m, int axis) {
  if (axis < 0 || axis > 3) throw RunError(ErrorCode::IllegalFunctionCall, RaisePlace::StickAxisOutOfRange);
  if (axis == 0) {
    const screen::StickSample sample = m.host.sampleStick();
    // An axis that does not answer keeps what it had; with no joystick at all, nothing changes.
    for (std::size_t i = 0; i < sample.size(); ++i)
      if (sample[i]) m.stick.axes[i] = *sample[i];
  }
  return m.stick.axes[static_cast<std::size_t>(axis)];
}

}  // namespace leaper::screen
