// Stand-in until the keyboard is built.
#include "screen/keyboard.hpp"

#include "screen/machine.hpp"

namespace leaper::screen {
// Keeps typed keystrokes in a bounded first-in, first-out queue that threads share under one
// mutex. Typing adds at the back and signals the condition variable, on which waitNonEmpty sleeps.
// pushLocked takes no lock itself, so its caller must already hold the mutex.
std::optional<Key> keyFromName(std::string_view) { return std::nullopt; }
std::optional<std::uint8_t> cp437FromUnicode(char32_t c) {
  if (c >= 32 && c < 127) return static_cast<std::uint8_t>(c);
  return std::nullopt;
}
void KeyQueue::press(Key) {}
void KeyQueue::type(std::uint8_t character) {
  std::lock_guard lock(mutex_);
  pushLocked(Keystroke{character, 0});
}
void KeyQueue::pushLocked(Keystroke k) {
  if (queue_.size() < kCapacity) queue_.push_back(k);
  changed_.notify_all();
}
std::optional<Keystroke> KeyQueue::take() {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return std::nullopt;
  // Copied before pop_front, which destroys the front element.
  auto k = queue_.front();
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
  // Keys 1 to 10 use slots 0 to 9; at() throws for any other n.
  functionTexts_.at(static_cast<std::size_t>(n - 1)) = std::move(text);
}
bool KeyQueue::waitNonEmpty(const std::atomic<bool>& cancelled) {
  std::unique_lock lock(mutex_);
  // The predicate is tested again after each wake-up, so a spurious one does not end the wait.
  changed_.wait(lock, [&] { return !queue_.empty() || cancelled.load(); });
  return !queue_.empty();
}
void KeyQueue::wakeAll() {
  std::lock_guard lock(mutex_);
  changed_.notify_all();
}
std::string readKey(Machine&) { return ""; }
std::string waitKeys(Machine&, int) { return ""; }
void flushKeyboard(Machine& m) { m.keys.clear(); }
std::string inputLine(Machine&, std::string_view, bool, bool) { return ""; }
double inputNumber(Machine&, std::string_view, bool, bool) { return 0; }
}  // namespace leaper::screen
