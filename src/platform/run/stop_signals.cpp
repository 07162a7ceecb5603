// The stop signals, blocked and looked for instead of caught.
#include "platform/run/stop_signals.hpp"

#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <algorithm>

namespace leaper::platform::run {

sigset_t stopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

void blockStopSignals() {
  const sigset_t set = stopSignalSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool stopSignalPending() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1 ||
         sigismember(&pending, SIGHUP) == 1;
}

bool takeStopSignal(std::chrono::nanoseconds within) {
  const sigset_t set = stopSignalSet();
  const auto length = std::max(within, std::chrono::nanoseconds{0});
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(length);
  const timespec timeout{static_cast<time_t>(seconds.count()), static_cast<long>((length - seconds).count())};
  // Another signal's handler cuts the sleep short: the caller's loop sleeps again.
  return ::sigtimedwait(&set, nullptr, &timeout) > 0;
}

}  // namespace leaper::platform::run
