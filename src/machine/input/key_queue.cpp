// The key queue: 15 keystrokes, filled from any thread and read by the game thread.
#include "machine/input/key_queue.hpp"

namespace leaper::input {

void KeyQueue::press(Key key) {
  std::lock_guard lock(mutex_);
  if (const auto n = functionKeyNumber(key)) {
    const std::string& text = functionTexts_[static_cast<std::size_t>(*n - 1)];
    if (!text.empty()) {
      for (char c : text) pushLocked(Keystroke{static_cast<std::uint8_t>(c), 0});
      return;
    }
  }
  pushLocked(keystrokeOf(key));
}

void KeyQueue::type(std::uint8_t character) {
  std::lock_guard lock(mutex_);
  pushLocked(Keystroke{character, 0});
}

void KeyQueue::pushLocked(Keystroke k) {
  // A keystroke arriving at a full queue is lost, as on the PC.
  if (queue_.size() >= kCapacity) return;
  queue_.push_back(k);
  changed_.notify_all();
}

std::optional<Keystroke> KeyQueue::take() {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return std::nullopt;
  const Keystroke k = queue_.front();
  queue_.pop_front();
  return k;
}

bool KeyQueue::empty() const {
  std::lock_guard lock(mutex_);
  return queue_.empty();
}

void KeyQueue::clear() {
  std::lock_guard lock(mutex_);
  queue_.clear();
}

void KeyQueue::setFunctionKeyText(int n, std::string text) {
  std::lock_guard lock(mutex_);
  functionTexts_.at(static_cast<std::size_t>(n - 1)) = std::move(text);
}

std::string KeyQueue::functionKeyText(int n) const {
  std::lock_guard lock(mutex_);
  return functionTexts_.at(static_cast<std::size_t>(n - 1));
}

KeyQueue::State KeyQueue::snapshot() const {
  std::lock_guard lock(mutex_);
  return State{{queue_.begin(), queue_.end()}, functionTexts_};
}

void KeyQueue::restore(const State& saved) {
  std::lock_guard lock(mutex_);
  queue_.assign(saved.waiting.begin(), saved.waiting.end());
  functionTexts_ = saved.functionTexts;
  changed_.notify_all();
}

bool KeyQueue::waitNonEmpty(const std::atomic<bool>& cancelled) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !queue_.empty() || cancelled.load(); });
  return !queue_.empty();
}

void KeyQueue::wakeAll() {
  // Taking the lock orders the waker's `cancelled` store before the waiter's check, so no wake-up is missed.
  std::lock_guard lock(mutex_);
  changed_.notify_all();
}

}  // namespace leaper::input
