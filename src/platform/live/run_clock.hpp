// The pace a run is watched at: the run's own time made from real time, running at 1, 2, 4 or 8 times real time,
// standing still, or as fast as the machine can go (each wait then ends at once, its deadline becoming the run's
// time), and changed while the run goes on without a jump. A playback takes all of its inputs from its recording
// and only waits on this clock, so it ends the same at every pace. Free of any real clock, so that it is tested
// with made-up readings; the page's platform keeps one.
#pragma once

#include <chrono>
#include <optional>

namespace leaper::platform::live {

class RunClock {
 public:
  using Nanos = std::chrono::nanoseconds;

  // The paces: standing still, a whole number of times real time, or as fast as can be.
  static constexpr int kPaused = 0;
  static constexpr int kFastest = -1;

  // The run's time at the real instant `real` (a reading of a clock that never goes back).
  Nanos now(Nanos real) const;
  // From `real` on, the run goes at `pace`; the run's time so far stays as it is.
  void setPace(Nanos real, int pace);
  int pace() const { return pace_; }

  // The real instant at which the run's time reaches `deadline`, as read at `real`: `real` itself when it has
  // been reached or the pace is the fastest; nullopt while the run stands still.
  std::optional<Nanos> realWhen(Nanos real, Nanos deadline) const;
  // At the fastest pace a wait to `deadline` ends at once: the run's time moves on to it (never back).
  void skipTo(Nanos deadline);

 private:
  Nanos anchorReal_{0};
  Nanos anchorRun_{0};
  int pace_ = 1;
};

}  // namespace leaper::platform::live
