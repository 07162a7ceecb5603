// The stop signals blocked as main blocks them, for a test that sends one to its own process.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <chrono>

#include "platform/run/stop_signals.hpp"

namespace leaper::testing {

// Blocks SIGINT, SIGTERM and SIGHUP in this thread and in the threads it starts while it lives; at its end any
// that is still pending is taken, so that none reaches a later test, and the mask is as it was.
class BlockedStopSignals {
 public:
  BlockedStopSignals() {
    const sigset_t set = platform::run::stopSignalSet();
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~BlockedStopSignals() {
    while (platform::run::takeStopSignal(std::chrono::nanoseconds{0})) {
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  BlockedStopSignals(const BlockedStopSignals&) = delete;
  BlockedStopSignals& operator=(const BlockedStopSignals&) = delete;

 private:
  sigset_t old_{};
};

}  // namespace leaper::testing
