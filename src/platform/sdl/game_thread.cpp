// The window's game thread and the end of its run.
#include "platform/sdl/game_thread.hpp"

#include <utility>

namespace leaper::platform::sdl {

GameThread::GameThread(screen::KeyQueue& keys, CutState& cut, std::function<void()> wakeMain,
                       Clock::time_point start)
    : keys_(keys), cut_(cut), wakeMain_(std::move(wakeMain)), start_(start), end_(cut, keys, *this) {}

GameThread::~GameThread() {
  // A thread never started or already joined has nothing to end; a std::thread destroyed while
  // still joinable would terminate the process.
  if (!thread_.joinable()) return;
  cut(screen::ExitStatus::Cut, "the window failed");
  thread_.join();
}

void GameThread::start(std::function<void()> game) {
  thread_ = std::thread([this, game = std::move(game)] {
    try {
      game();
    } catch (...) {
      // Kept because an exception leaving a thread's function would call std::terminate; join()
      // throws it on the main thread.
      failure_ = std::current_exception();
    }
    // Set before the wake-up, so that the woken main thread finds finished() true.
    finished_.store(true);
    wakeMain_();
  });
}

void GameThread::cut(screen::ExitStatus how, std::string reason) {
  {
    std::lock_guard lock(mutex_);
    if (!cut_.cut(how, std::move(reason))) return;
  }
  // Called with the lock released: wakeWaits() takes the same mutex, which is not recursive.
  wakeWaits();
}

void GameThread::wakeWaits() {
  {
    // Taking the lock orders a cut recorded before this call against a sleeper's check of it.
    std::lock_guard lock(mutex_);
  }
  changed_.notify_all();
  keys_.wakeAll();
}

void GameThread::join() {
  if (thread_.joinable()) thread_.join();
  // The exchange empties failure_, so a second join() does not throw again.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void GameThread::sleepUntil(std::optional<screen::Nanos> deadline) {
  if (!deadline) {
    keys_.waitNonEmpty(cut_.flag());
    return;
  }
  std::unique_lock lock(mutex_);
  // The predicate sends a spurious wake-up back to sleep.
  changed_.wait_until(lock, start_ + *deadline, [&] { return cut_.isCut(); });
}

void GameThread::finish() {
  end_.finish();
  wakeMain_();
}

}  // namespace leaper::platform::sdl
