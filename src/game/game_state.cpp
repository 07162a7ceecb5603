// The counted wait.
#include "game/game_state.hpp"

#include <chrono>
#include <cmath>

#include "machine/machine.hpp"
#include "machine/wait.hpp"

namespace leaper::game {

void spinDelay(machine::Machine& m, float n) {
  // The negated test also turns away NaN, whose cast to an integer below would be undefined.
  if (!(n >= 1.0F)) return;
  // For example, 100.7 gives 100 steps.
  const auto steps = static_cast<long long>(std::floor(n));
  machine::waitFor(m, std::chrono::milliseconds(steps * kWaitStepMilliseconds));
}

}  // namespace leaper::game
