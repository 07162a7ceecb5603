// The PC keyboard's own key repeat: a held key repeats after half a second, then about 10.9 times a second,
// until it is released or another key goes down. The host's repeat runs at the host's rate and is ignored;
// the platform passes real key downs and ups here and delivers the repeats when they are due. Free of any
// host library, so that every platform can use it and it can be tested on a fake clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace leaper::platform::live {

class Typematic {
 public:
  using Nanos = std::chrono::nanoseconds;
  // A platform's own code for a physical key.
  using KeyId = std::uint32_t;

  // The PC's default: the first repeat 500 ms after the key went down, then 10.9 a second.
  static constexpr Nanos kDelay = std::chrono::milliseconds(500);
  static constexpr Nanos kPeriod{91'743'119};

  // A key went down at `at` (never a host's repeat). Whatever was repeating stops, as on the PC, where only the
  // last key pressed repeats; the new key repeats if `repeats` (the shift and lock keys do not).
  void press(KeyId key, Nanos at, bool repeats);
  // A key went up: the repeat stops if it is that key's.
  void release(KeyId key);
  // No key repeats any more (the window lost the keyboard, the run ended).
  void stop();

  // The key that repeats, if any.
  std::optional<KeyId> repeatingKey() const;
  // When the next repeat is due; nullopt while no key repeats.
  std::optional<Nanos> nextAt() const;
  // The number of repeats due by `now` that have not been taken yet. The repeats keep their own times, so a
  // late caller gets all it missed and the rate does not drift with the caller's lateness.
  int takeDue(Nanos now);

 private:
  std::optional<KeyId> key_;
  Nanos next_{0};
};

}  // namespace leaper::platform::live
