// The joystick: one sample of all four axes, kept for the reads that follow it.
#include "machine/input/joystick.hpp"

#include "machine/files/run_error.hpp"
#include "machine/machine.hpp"

namespace leaper::input {

int readStick(machine::Machine& m, int axis) {
  if (axis < 0 || axis > 3) throw files::RunError(files::ErrorCode::IllegalFunctionCall, files::RaisePlace::StickAxisOutOfRange);
  if (axis == 0) {
    const machine::StickSample sample = m.host.sampleStick();
    // An axis that does not answer keeps what it had; with no joystick at all, nothing changes.
    for (std::size_t i = 0; i < sample.size(); ++i)
      if (sample[i]) m.stick.axes[i] = *sample[i];
  }
  return m.stick.axes[static_cast<std::size_t>(axis)];
}

}  // namespace leaper::input
