// The game's own time in real time. Each wait's deadline is counted from the end of the previous wait, as virtual
// time counts it, not from the moment the wait was called: how late a sleep wakes (and how long the work between
// two waits takes) never adds up, so the game keeps the pace of the headless run however long it plays. A game that
// has fallen behind (a busy machine) catches up: its waits whose deadlines have passed return at once. Only a
// stall too long to catch up with (the machine suspended, a debugger) moves the game's time on to the clock.
// Free of threads and clocks, so that it is tested on a fake clock.
#pragma once

#include <chrono>

namespace leaper::platform::live {

class WaitChain {
 public:
  using Nanos = std::chrono::nanoseconds;

  // Behind the clock by more than this, the game gives up catching up and goes on from the clock.
  static constexpr Nanos kGiveUpBehind = std::chrono::milliseconds(250);

  // The game's time: where its last wait ended (or a key came).
  Nanos now() const { return now_; }

  // A wait until `deadline` has ended at real time `clock` (slept to its deadline, or returned at once because
  // the deadline had passed).
  void waited(Nanos deadline, Nanos clock) {
    if (deadline <= now_) return;
    now_ = clock - deadline > kGiveUpBehind ? clock : deadline;
  }

  // A key wait ended at real time `clock`: the keystroke came then.
  void keyCame(Nanos clock) {
    if (clock > now_) now_ = clock;
  }

 private:
  Nanos now_{0};
};

}  // namespace leaper::platform::live
