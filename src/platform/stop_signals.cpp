// The stop signals, blocked and looked for instead of caught.
#include "platform/stop_signals.hpp"

#include <pthread.h>
#include <signal.h>

#include <ctime>

namespace leaper::platform {
namespace {

// The one set that blockStopSignals blocks and takeStopSignals takes from; stopSignalPending names
// the same three itself, so a signal added here must be added there too.
sigset_t stopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

void blockStopSignals() {
  const sigset_t set = stopSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool stopSignalPending() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1 ||
         sigismember(&pending, SIGHUP) == 1;
}

bool takeStopSignals() {
  if (!stopSignalPending()) return false;
  const sigset_t set = stopSet();
  const timespec none{0, 0};
  // The zero timeout makes each call return at once, with a signal's number or -1 when none is
  // left: SIGINT and SIGTERM both pending take two turns.
  while (sigtimedwait(&set, nullptr, &none) > 0) {
  }
  return true;
}

}  // namespace leaper::platform
