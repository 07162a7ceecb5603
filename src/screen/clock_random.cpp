// Stand-in until the clock and random numbers are built.
#include "screen/clock_random.hpp"

#include "screen/machine.hpp"

namespace leaper::screen {
std::string clockText(Machine&) { return "00:00:00"; }
void seedRandom(Machine&, int) {}
float randomNumber(Machine&, float) { return 0.0F; }
}  // namespace leaper::screen
