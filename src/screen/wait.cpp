// Waiting on the platform clock.
#include "screen/wait.hpp"

#include "screen/machine.hpp"

namespace leaper::screen {

void waitFor(Machine& m, std::chrono::nanoseconds length) { m.host.waitUntil(m.host.now() + length); }

}  // namespace leaper::screen
