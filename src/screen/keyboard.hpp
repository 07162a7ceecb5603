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

// The code point of the UTF-8 sequence that starts at `pos`, which moves past it; a malformed sequence gives
// nullopt and moves one byte on.
std::optional<char32_t> nextCodePoint(std::string_view utf8, std::size_t& pos);

// The code-page-437 character of a Unicode code point, where that page has one and the font draws it.
std::optional<std::uint8_t> cp437FromUnicode(char32_t codePoint);

// An ordinary character (character 1-255, scan 0) or an extended key (character 0, then its scan code).
struct Keystroke {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
  bool isExtended() const { return character == 0; }
  friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

// What each key delivers when no function-key text stands in for it, in the order of Key.
inline constexpr std::array<Keystroke, 27> kKeystrokes{{
    {0, 72}, {0, 80}, {0, 75}, {0, 77},                    // Up, Down, Left, Right
    {27, 0}, {13, 0}, {8, 0}, {9, 0},                      // Esc, Enter, Backspace, Tab
    {0, 83}, {0, 82}, {0, 71}, {0, 79},                    // Del, Ins, Home, End
    {0, 117}, {0, 119}, {0, 115}, {0, 116},                // Ctrl-End, Ctrl-Home, Ctrl-Left, Ctrl-Right
    {3, 0},                                                // Ctrl-Break
    {0, 59}, {0, 60}, {0, 61}, {0, 62}, {0, 63},           // F1-F5
    {0, 64}, {0, 65}, {0, 66}, {0, 67}, {0, 68},           // F6-F10
}};

// What a key delivers when no function-key text stands in for it (cursor up: extended 72, Esc: character 27).
constexpr Keystroke keystrokeOf(Key key) { return kKeystrokes[static_cast<std::size_t>(key)]; }
// 1-10 for F1-F10, nullopt for every other key.
std::optional<int> functionKeyNumber(Key key);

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

// Never waits, never echoes: "" when nothing is waiting, one character for an ordinary key, code 0 and the scan
// code for an extended key.
std::string readKey(Machine& m);
// Waits for n keystrokes, no echo; an extended key yields only its code 0.
std::string waitKeys(Machine& m, int n);
// Discards every waiting keystroke, those that are due at this moment included.
void flushKeyboard(Machine& m);
// Sleeps in the platform's key wait until a keystroke is there, and takes it.
Keystroke nextKeystroke(Machine& m);

// The longest line the line editor takes.
inline constexpr std::size_t kMaxLineLength = 255;

// Prints the prompt (and "? " unless noQuestionMark), lets the player type a line and returns it (code page 437
// bytes); unless stayOnLine, a line end follows the Enter.
std::string inputLine(Machine& m, std::string_view prompt, bool noQuestionMark, bool stayOnLine = false);
// As inputLine, then converts the line to one single-precision number, asking again until it succeeds.
double inputNumber(Machine& m, std::string_view prompt, bool noQuestionMark, bool stayOnLine = false);

// How a typed line reads as a number.
struct TypedNumber {
  enum class Verdict { Number, Redo, Overflow };
  Verdict verdict = Verdict::Number;
  float value = 0.0F;
};
// Spaces, an optional sign, digits with an optional point, an optional exponent (E or D, optional sign,
// digits), spaces. A blank line is 0; anything else is Redo; a value beyond single precision is Overflow.
TypedNumber convertTypedNumber(std::string_view line);

}  // namespace leaper::screen
