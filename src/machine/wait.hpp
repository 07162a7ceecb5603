// Waiting: the program sleeps on the platform clock to a deadline, never spinning.
#pragma once

#include <chrono>

namespace leaper::machine {

class Machine;

// Sleeps for `length` from now.
void waitFor(Machine& m, std::chrono::nanoseconds length);

}  // namespace leaper::machine
