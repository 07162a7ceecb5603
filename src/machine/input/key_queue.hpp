// The key queue shared between the platform's input and the game's reads.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "machine/input/key_codes.hpp"

namespace leaper::input {

// The key queue: 15 keystrokes; one arriving when it is full is dropped. Filled from any thread, read by the
// game thread. Also holds the function-key texts, since a function key with a text delivers its characters.
class KeyQueue {
 public:
  static constexpr std::size_t kCapacity = 15;

  // A function key with a text delivers the text's characters (as many as there is room for); every other key,
  // and a function key with an empty text, its keystroke.
  void press(Key key);
  void type(std::uint8_t character);

  std::optional<Keystroke> take();
  bool empty() const;
  void clear();
  // n 1-10; the caller has checked n and cut the text to its length.
  void setFunctionKeyText(int n, std::string text);
  // The text of function key n (1-10), as set; the key line shows it.
  std::string functionKeyText(int n) const;
  static constexpr int kFunctionKeys = 10;

  // What a snapshot of the queue holds: the keystrokes waiting, oldest first, and the function-key texts.
  struct State {
    std::vector<Keystroke> waiting;
    std::array<std::string, kFunctionKeys> functionTexts;
    friend bool operator==(const State&, const State&) = default;
  };
  State snapshot() const;
  // Puts the saved keystrokes and texts in place of the present ones; a reader waiting for a key is woken.
  void restore(const State& saved);

  // Blocks until a keystroke is waiting or `cancelled` is set (then wakeAll() must be called); returns whether a
  // keystroke is waiting. For the window platform; the headless platform never blocks.
  bool waitNonEmpty(const std::atomic<bool>& cancelled);
  void wakeAll();

 private:
  void pushLocked(Keystroke k);
  // The lock and the wake-up are the queue's own means of sharing it between threads, not state of the run.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Keystroke> queue_;
  std::array<std::string, kFunctionKeys> functionTexts_;
};

}  // namespace leaper::input
