// The two rules that turn the game's reals into whole numbers, and the Overflow they raise outside the range of
// a signed 16-bit number.
#pragma once

#include "machine/files/raise_places.hpp"

namespace leaper::machine {

// The nearest whole number, halves away from zero; outside -32768 ... 32767 it raises Overflow at `place`.
int roundToInteger(double x, files::RaisePlace place);

// The largest whole number not above x; Overflow at `place` as above.
int floorOf(double x, files::RaisePlace place);

}  // namespace leaper::machine
