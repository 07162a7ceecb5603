// The time of day as text, and the random number generator.
#pragma once

#include <cstdint>
#include <string>

namespace leaper::machine {

class Machine;

// A 24-bit seed, 5 at program start.
struct RandomState {
  std::uint32_t seed = 5;
  friend bool operator==(const RandomState&, const RandomState&) = default;
};

std::string clockText(Machine& m);
void seedRandom(Machine& m, int n);
float randomNumber(Machine& m, float x = 1.0F);

}  // namespace leaper::machine
