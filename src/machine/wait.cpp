// Waiting on the platform clock.
#include "machine/wait.hpp"

#include "machine/machine.hpp"

namespace leaper::machine {

void waitFor(Machine& m, std::chrono::nanoseconds length) { m.host.waitUntil(m.host.now() + length); }

}  // namespace leaper::machine
