// The cut state of a run.
#include "platform/run/cut_state.hpp"

#include <utility>

namespace leaper::platform::run {

bool CutState::cut(machine::ExitStatus how, std::string reason) {
  std::lock_guard lock(mutex_);
  // Tested under the lock, so of two threads cutting at once only one gets true.
  if (cut_.load()) return false;
  how_ = how;
  reason_ = std::move(reason);
  // Set last: whoever sees the flag finds the status and reason already filled in.
  cut_.store(true);
  return true;
}

std::optional<machine::ExitStatus> CutState::how() const {
  if (!cut_.load()) return std::nullopt;
  std::lock_guard lock(mutex_);
  return how_;
}

std::string CutState::reason() const {
  std::lock_guard lock(mutex_);
  return reason_;
}

void CutState::raise() const {
  std::lock_guard lock(mutex_);
  // The exception takes its values while the lock is held; unwinding then releases it.
  throw machine::Interruption{how_, reason_};
}

}  // namespace leaper::platform::run
