// How far the tone timeline is final. The game adds a tone only at its own time, so while it sleeps to a deadline
// nothing can start before that deadline, and while it waits for a key nothing can start before the key comes,
// which is no earlier than the clock. The game thread moves the frontier as it waits; the audio output renders
// ahead up to it, and may wait a little for it, so that large device blocks still carry every tone from its first
// sample. Free of SDL so that it can be tested.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace leaper::platform::sound {

class TimelineFrontier {
 public:
  using Nanos = std::chrono::nanoseconds;
  using Clock = std::chrono::steady_clock;

  // Times are counted from `start`, as the platform clock counts them.
  explicit TimelineFrontier(Clock::time_point start) : start_(start) {}

  // ---- the game thread's side
  // Nothing will start before `at` (a wait until `at` has begun, or the game stands there).
  void fixUntil(Nanos at) {
    {
      std::lock_guard lock(mutex_);
      followsClock_ = false;
      fixed_ = at;
    }
    moved_.notify_all();
  }
  // A key wait has begun: the frontier is the clock itself until it ends.
  void followClock() {
    {
      std::lock_guard lock(mutex_);
      followsClock_ = true;
    }
    moved_.notify_all();
  }

  // ---- the audio output's side
  // Where the frontier stands at platform time `now`.
  Nanos at(Nanos now) const {
    std::lock_guard lock(mutex_);
    return followsClock_ ? std::max(now, fixed_) : fixed_;
  }
  // Sleeps until the frontier has reached `until`, or the clock `giveUp`, whichever comes first; returns where the
  // frontier stands then.
  Nanos waitUntilFixed(Nanos until, Nanos giveUp) {
    std::unique_lock lock(mutex_);
    const auto reached = [&] { return !followsClock_ && fixed_ >= until; };
    while (!reached()) {
      // Following the clock, the frontier reaches `until` when the clock does.
      const Nanos wake = followsClock_ ? std::min(until, giveUp) : giveUp;
      if (moved_.wait_until(lock, start_ + wake) == std::cv_status::timeout) break;
    }
    const Nanos now = Clock::now() - start_;
    return followsClock_ ? std::max(now, fixed_) : fixed_;
  }

 private:
  Clock::time_point start_;
  mutable std::mutex mutex_;
  std::condition_variable moved_;
  Nanos fixed_{0};
  bool followsClock_ = false;
};

}  // namespace leaper::platform::sound
