// The time of day as 'hh:mm:ss', and the 24-bit linear congruential random generator.
#include "machine/clock_random.hpp"

#include <cstring>
#include <cstdio>

#include "machine/files/run_error.hpp"
#include "machine/machine.hpp"

namespace leaper::machine {
namespace {

constexpr std::uint32_t kSeedMask = 0xFFFFFF;
constexpr float kSeedRange = 16777216.0F;  // 2^24

constexpr std::uint32_t nextSeed(std::uint32_t s) {
  return static_cast<std::uint32_t>((std::uint64_t{s} * 214013U + 1744579U) & kSeedMask);
}

}  // namespace

std::string clockText(Machine& m) {
  const machine::TimeOfDay t = m.host.timeOfDay();
  // Half a second or more counts as the next second; the carry may reach '24:00:00'.
  const int total = t.hours * 3600 + t.minutes * 60 + t.seconds + (t.hundredths >= 50 ? 1 : 0);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", total / 3600, total / 60 % 60, total % 60);
  return text;
}

void seedRandom(Machine& m, int n) {
  if (n < -32768 || n > 32767) throw files::RunError(files::ErrorCode::Overflow, files::RaisePlace::SeedOutOfRange);
  const auto pattern = static_cast<std::uint32_t>(static_cast<std::uint16_t>(n));
  m.random.seed = (pattern << 8) | (m.random.seed & 0xFFU);
}

// A negative x restarts a sequence of its own: the seed becomes the low 24 bits of x's single-precision bit
// pattern, and the number after that seed is returned, so the same x always gives the same number.
float randomNumber(Machine& m, float x) {
  if (x < 0.0F) {
    // Copied rather than std::bit_cast, which the browser build's C++ library lacks.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    m.random.seed = bits & kSeedMask;
  }
  if (x != 0.0F) m.random.seed = nextSeed(m.random.seed);
  return static_cast<float>(m.random.seed) / kSeedRange;
}

}  // namespace leaper::machine
