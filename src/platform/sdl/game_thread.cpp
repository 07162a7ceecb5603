// The window's game thread and the end of its run.
#include "platform/sdl/game_thread.hpp"

#include <utility>

namespace leaper::platform::sdl {

GameThread::GameThread(screen::KeyQueue& keys, CutState& cut, std::function<void()> wakeMain,
                       Clock::time_point start)
    : keys_(keys), cut_(cut), wakeMain_(std::move(wakeMain)), start_(start) {}

GameThread::~GameThread() {
  if (!thread_.joinable()) return;
  cut(screen::ExitStatus::Cut, "the window failed");
  thread_.join();
}

void GameThread::start(std::function<void()> game) {
  thread_ = std::thread([this, game = std::move(game)] {
    try {
      game();
    } catch (...) {
      failure_ = std::current_exception();
    }
    finished_.store(true);
    wakeMain_();
  });
}

void GameThread::cut(screen::ExitStatus how, std::string reason) {
  {
    std::lock_guard lock(mutex_);
    if (!cut_.cut(how, std::move(reason))) return;
  }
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
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void GameThread::throwIfCut() {
  if (!cut_.isCut() || cutSeen_) return;
  cutSeen_ = true;
  cut_.raise();
}

void GameThread::waitUntil(screen::Nanos deadline) {
  if (waitsAreOver()) return;
  throwIfCut();
  {
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, start_ + deadline, [&] { return cut_.isCut(); });
  }
  throwIfCut();
}

void GameThread::waitForKey() {
  if (ended_.load()) return;
  if (cutSeen_) cut_.raise();
  throwIfCut();
  keys_.waitNonEmpty(cut_.flag());
  throwIfCut();
}

void GameThread::poll() {
  if (!waitsAreOver()) throwIfCut();
}

void GameThread::finish() {
  ended_.store(true);
  wakeMain_();
}

}  // namespace leaper::platform::sdl
