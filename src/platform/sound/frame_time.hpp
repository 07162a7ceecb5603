// Frames (samples of every channel) and time at a rate, both ways: exact to the nanosecond, without overflow for
// any length a run can have. Shared by every sound output.
#pragma once

#include <chrono>
#include <cstdint>

namespace leaper::platform::sound {

inline constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

// How long `frames` frames last at `rate` (rounded down to the nanosecond).
inline std::chrono::nanoseconds framesToNanos(std::int64_t frames, int rate) {
  const std::int64_t whole = frames / rate;
  const std::int64_t part = frames % rate;
  return std::chrono::nanoseconds{whole * kNanosPerSecond + part * kNanosPerSecond / rate};
}

// The whole frames that `span` holds at `rate` (rounded toward zero): how many frames have passed in a span.
inline std::int64_t framesWithin(std::chrono::nanoseconds span, int rate) {
  const std::int64_t whole = span.count() / kNanosPerSecond;
  const std::int64_t part = span.count() % kNanosPerSecond;
  return whole * rate + part * rate / kNanosPerSecond;
}

// The fewest frames that last `span` at `rate` at least (none for a span of zero or less).
inline std::int64_t framesCovering(std::chrono::nanoseconds span, int rate) {
  if (span <= std::chrono::nanoseconds{0}) return 0;
  const std::int64_t whole = span.count() / kNanosPerSecond;
  const std::int64_t part = span.count() % kNanosPerSecond;
  return whole * rate + (part * rate + kNanosPerSecond - 1) / kNanosPerSecond;
}

}  // namespace leaper::platform::sound
