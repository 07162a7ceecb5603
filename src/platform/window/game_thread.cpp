// The window's game thread and the end of its run.
#include "platform/window/game_thread.hpp"

#include <utility>

namespace leaper::platform::window {

GameThread::GameThread(input::KeyQueue& keys, run::CutState& cut, sound::TimelineFrontier& frontier,
                       std::function<void()> wakeMain, Clock::time_point start, int pace)
    : keys_(keys), cut_(cut), wakeMain_(std::move(wakeMain)), start_(start), pace_(pace < 1 ? 1 : pace),
      end_(cut, keys, *this),
      frontier_(frontier) {}

GameThread::~GameThread() {
  if (!thread_.joinable()) return;
  cut(machine::ExitStatus::Cut, "the window failed");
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

void GameThread::cut(machine::ExitStatus how, std::string reason) {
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

void GameThread::waitUntil(machine::Nanos deadline) {
  const bool ahead = deadline > chain_.now();
  // While the game sleeps nothing can start before the deadline.
  if (ahead) frontier_.fixUntil(deadline);
  end_.waitUntil(deadline);
  if (!ahead) return;
  chain_.waited(deadline, clock());
  frontier_.fixUntil(chain_.now());
}

void GameThread::waitForKey() {
  const bool blocks = keys_.empty();
  // While the game waits for a key, a tone can start no earlier than the clock.
  if (blocks) frontier_.followClock();
  end_.waitForKey();
  if (!blocks) return;
  // The key came at this reading; the frontier, which followed the clock until now, stands there from here on.
  chain_.keyCame(clock());
  frontier_.fixUntil(chain_.now());
}

void GameThread::sleepUntil(std::optional<machine::Nanos> deadline) {
  if (!deadline) {
    keys_.waitNonEmpty(cut_.flag());
    return;
  }
  std::unique_lock lock(mutex_);
  // Rounded up, so that the game's time has reached the deadline when the sleep ends.
  changed_.wait_until(lock, start_ + (*deadline + machine::Nanos(pace_ - 1)) / pace_, [&] { return cut_.isCut(); });
}

void GameThread::finish() {
  end_.finish();
  wakeMain_();
}

}  // namespace leaper::platform::window
