// The pace a run is watched at.
#include "platform/live/run_clock.hpp"

namespace leaper::platform::live {

RunClock::Nanos RunClock::now(Nanos real) const {
  if (pace_ <= 0 || real <= anchorReal_) return anchorRun_;
  return anchorRun_ + (real - anchorReal_) * pace_;
}

void RunClock::setPace(Nanos real, int pace) {
  anchorRun_ = now(real);
  anchorReal_ = real;
  pace_ = pace;
}

std::optional<RunClock::Nanos> RunClock::realWhen(Nanos real, Nanos deadline) const {
  if (deadline <= now(real) || pace_ == kFastest) return real;
  if (pace_ == kPaused) return std::nullopt;
  // Rounded up, so that the run's time has reached the deadline at the instant given.
  return anchorReal_ + (deadline - anchorRun_ + Nanos(pace_ - 1)) / pace_;
}

void RunClock::skipTo(Nanos deadline) {
  if (pace_ == kFastest && deadline > anchorRun_) anchorRun_ = deadline;
}

}  // namespace leaper::platform::live
