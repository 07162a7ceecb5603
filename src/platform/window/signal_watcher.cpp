// The stop signals watched on a thread of their own, through a descriptor that is readable while one is pending.
#include "platform/window/signal_watcher.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

#include "platform/run/stop_signals.hpp"

namespace leaper::platform::window {
namespace {

[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

}  // namespace

SignalWatcher::SignalWatcher(std::function<void()> arrived) : arrived_(std::move(arrived)) {
  const sigset_t set = run::stopSignalSet();
  signals_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signals_ < 0) fail("cannot watch the stop signals");
  stop_ = eventfd(0, EFD_CLOEXEC);
  if (stop_ < 0) {
    const int error = errno;
    close(signals_);
    throw std::system_error(error, std::generic_category(), "cannot watch the stop signals");
  }
  thread_ = std::thread([this] { watch(); });
}

SignalWatcher::~SignalWatcher() {
  const std::uint64_t one = 1;
  while (write(stop_, &one, sizeof one) < 0 && errno == EINTR) {
  }
  thread_.join();
  close(stop_);
  close(signals_);
}

void SignalWatcher::watch() {
  for (;;) {
    pollfd fds[2] = {{signals_, POLLIN, 0}, {stop_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if ((fds[1].revents & POLLIN) != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    // Every pending one is taken; they count as one arrival.
    signalfd_siginfo info;
    bool took = false;
    while (read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) took = true;
    if (took) arrived_();
  }
}

}  // namespace leaper::platform::window
