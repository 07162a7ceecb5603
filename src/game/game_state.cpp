// The counted wait.
#include "game/game_state.hpp"

#include <chrono>
#include <cmath>

#include "screen/machine.hpp"
#include "screen/wait.hpp"

namespace leaper::game {

// Cuts n to whole steps and sleeps them off, so 100.9 waits 100 ms; the negated test also turns
// away NaN.
void spinDelay(screen::Machine& m, float n) {
  if (!(n >= 1.0F)) return;
  const auto steps = static_cast<long long>(std::floor(n));
  screen::waitFor(m, std::chrono::milliseconds(steps * kWaitStepMilliseconds));
}

}  // namespace leaper::game
