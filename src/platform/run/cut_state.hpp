// How and why a run was cut short from outside (the window closed, a signal, the script's `close`, no key left
// for a key wait, an unwritable dump). The first cut counts; safe to use from any thread.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "machine/program_end.hpp"

namespace leaper::platform::run {

class CutState {
 public:
  // Records the cut unless one is already recorded; whether this one was.
  bool cut(machine::ExitStatus how, std::string reason);
  bool isCut() const { return cut_.load(); }
  // The flag behind isCut, for a wait that watches it (the key queue's).
  const std::atomic<bool>& flag() const { return cut_; }
  std::optional<machine::ExitStatus> how() const;
  // Empty when the run was not cut.
  std::string reason() const;
  // The Interruption that unwinds the program, for the recorded cut (which must exist).
  [[noreturn]] void raise() const;

 private:
  std::atomic<bool> cut_{false};
  mutable std::mutex mutex_;
  machine::ExitStatus how_ = machine::ExitStatus::Cut;  // under mutex_
  std::string reason_;                             // under mutex_
};

}  // namespace leaper::platform::run
