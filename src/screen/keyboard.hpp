// The keyboard: the PC's key codes, the queue of keystrokes, key reads and the line editor.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace leaper::screen {

class Machine;

// The keys that are not plain characters. Each platform translates its own events into these (or into
// characters of code page 437); what a key delivers is decided here, once.
enum class Key : std::uint8_t {
  Up, Down, Left, Right, Esc, Enter, Backspace, Tab, Del, Ins, Home, End,
  CtrlEnd, CtrlHome, CtrlLeft, CtrlRight, CtrlBreak,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10,
};

// The key of a script key name ("Up", "Ctrl-End", "F10", ...), nullopt for an unknown name.
std::optional<Key> keyFromName(std::string_view name);

// The code-page-437 character of a Unicode code point, where that page has one and the font draws it.
std::optional<std::uint8_t> cp437FromUnicode(char32_t codePoint);

// An ordinary character (character 1-255, scan 0) or an extended key (character 0, then its scan code).
struct Keystroke {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

// The key queue: 15 keystrokes; one arriving when it is full is dropped. Filled from any thread, read by the
// game thread. Also holds the function-key texts, since a function key with a text delivers its characters.
class KeyQueue {
 public:
  static constexpr std::size_t kCapacity = 15;

  void press(Key key);
  void type(std::uint8_t character);

  std::optional<Keystroke> take();
  bool empty() const;
  void clear();
  void setFunctionKeyText(int n, std::string text);

  // Blocks until a keystroke is waiting or `cancelled` is set (then wakeAll() must be called); returns whether a
  // keystroke is waiting. For the window platform; the headless platform never blocks.
  bool waitNonEmpty(const std::atomic<bool>& cancelled);
  void wakeAll();

 private:
  void pushLocked(Keystroke k);
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Keystroke> queue_;
  std::array<std::string, 10> functionTexts_;
};

std::string readKey(Machine& m);
std::string waitKeys(Machine& m, int n);
void flushKeyboard(Machine& m);
std::string inputLine(Machine& m, std::string_view prompt, bool noQuestionMark, bool stayOnLine = false);
double inputNumber(Machine& m, std::string_view prompt, bool noQuestionMark, bool stayOnLine = false);

}  // namespace leaper::screen
