// The stop signals seen as they come, for a window whose event loop would otherwise have to look for them. The
// signals stay blocked in every thread (blockStopSignals); a thread of the watcher's own sleeps until one of them
// is pending, takes it and tells its owner, so that nothing wakes to look while none comes. No SDL here, so the
// watcher is tested on its own.
#pragma once

#include <functional>
#include <thread>

namespace leaper::platform::window {

class SignalWatcher {
 public:
  // Starts watching; `arrived` is called on the watcher's thread once for each time stop signals were taken
  // (several that come together may be taken at once). The calling thread must have the signals blocked, so
  // that the watcher's thread starts with them blocked too. Throws std::system_error when it cannot watch.
  explicit SignalWatcher(std::function<void()> arrived);
  // Stops watching and joins the thread; a signal that comes after stays pending.
  ~SignalWatcher();
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;

 private:
  void watch();

  std::function<void()> arrived_;
  int signals_ = -1;  // the stop signals, readable while one is pending
  int stop_ = -1;     // readable once the watcher is to end
  std::thread thread_;
};

}  // namespace leaper::platform::window
