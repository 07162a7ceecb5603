// How long a number of frames (samples of every channel) lasts at a rate: exact to the nanosecond below, without
// overflow for any length a run can have. Shared by every sound output.
#pragma once

#include <chrono>
#include <cstdint>

namespace leaper::platform::sound {

inline std::chrono::nanoseconds framesToNanos(std::int64_t frames, int rate) {
  constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
  const std::int64_t whole = frames / rate;
  const std::int64_t part = frames % rate;
  return std::chrono::nanoseconds{whole * kNanosPerSecond + part * kNanosPerSecond / rate};
}

}  // namespace leaper::platform::sound
