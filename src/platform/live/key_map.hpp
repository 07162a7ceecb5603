// How a platform's keys and typed text become the PC's: which key a physical key delivers under the modifiers
// held, and the characters of typed text. Free of any host library, so that the tables serve the window and the
// page and are tested without either; sdl_keys.cpp and the page's key handler translate their events into these
// terms.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "machine/input/code_page.hpp"
#include "machine/input/key_codes.hpp"

namespace leaper::platform::live {

// The keys of a desktop keyboard that mean something here. The keypad is kept apart from the cursor block,
// since its keys carry digits or cursor movements depending on Num Lock. Letters and digits are named by what
// they type in the host's layout.
enum class PhysicalKey : std::uint8_t {
  Other, Up, Down, Left, Right, Home, End, Insert, Delete, PageUp, PageDown,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Escape, Return, KeypadEnter, Backspace, Tab, Pause, ScrollLock,
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9, KeypadPeriod,
  LetterA, LetterB, LetterC, LetterD, LetterE, LetterF, LetterG, LetterH, LetterI, LetterJ, LetterK, LetterL,
  LetterM, LetterN, LetterO, LetterP, LetterQ, LetterR, LetterS, LetterT, LetterU, LetterV, LetterW, LetterX,
  LetterY, LetterZ,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  // The shift and lock keys: they deliver nothing of their own.
  Shift, Ctrl, Alt, CapsLock, NumLock,
};

struct Modifiers {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool numLock = false;
};

// What a key press does: nothing (the key has no code here, or its character arrives as typed text), a key of
// the PC's table, a character of its own (the keypad's digits: the host's text for them cannot be relied on), or
// one of the window's own: the full-screen toggle, a screenshot, the sound muted or not, louder, softer (F11,
// Ctrl+Page Up, Ctrl+Page Down: keys that deliver nothing to the game). Typed text that the host sends for a key that
// delivers a key or a character of its own is not delivered again.
struct KeyAction {
  enum class Kind : std::uint8_t { Ignore, Press, Type, ToggleFullscreen, Screenshot, ToggleMute, Louder, Softer };
  // One of the window's own, which never reaches the key queue.
  constexpr bool windowOwn() const { return kind >= Kind::ToggleFullscreen; }
  Kind kind = Kind::Ignore;
  input::Key key = input::Key::Enter;
  std::uint8_t character = 0;
  friend bool operator==(const KeyAction&, const KeyAction&) = default;
};

namespace detail {

constexpr KeyAction press(input::Key key) { return KeyAction{KeyAction::Kind::Press, key}; }
constexpr KeyAction type(std::uint8_t character) {
  return KeyAction{KeyAction::Kind::Type, input::Key::Enter, character};
}
constexpr KeyAction ignore() { return KeyAction{}; }

// The characters of the keypad with Num Lock: 0-9 and the point.
constexpr std::array<std::uint8_t, 11> kKeypadCharacter{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '.'};

constexpr std::size_t keypadIndex(PhysicalKey key) {
  return static_cast<std::size_t>(key) - static_cast<std::size_t>(PhysicalKey::Keypad0);
}

constexpr bool isLetter(PhysicalKey key) { return key >= PhysicalKey::LetterA && key <= PhysicalKey::LetterZ; }
constexpr bool isDigit(PhysicalKey key) { return key >= PhysicalKey::Digit0 && key <= PhysicalKey::Digit9; }

// Alt with a letter or a digit of the top row gives an extended code of its own.
constexpr KeyAction altAction(PhysicalKey key) {
  using input::Key;
  if (isLetter(key))
    return press(static_cast<Key>(static_cast<int>(Key::AltA) + static_cast<int>(key) -
                                  static_cast<int>(PhysicalKey::LetterA)));
  if (key == PhysicalKey::Digit0) return press(Key::Alt0);
  if (isDigit(key))
    return press(static_cast<Key>(static_cast<int>(Key::Alt1) + static_cast<int>(key) -
                                  static_cast<int>(PhysicalKey::Digit1)));
  return ignore();
}

// The cursor keys the keypad carries with Num Lock off, as on the PC: 7 Home, 8 up, 9 page up, 4 left, 6 right,
// 1 End, 2 down, 3 page down, 0 Ins, the point Del; 5 carries nothing.
constexpr std::array<PhysicalKey, 11> kKeypadCursor{
    PhysicalKey::Insert, PhysicalKey::End,  PhysicalKey::Down,   PhysicalKey::PageDown,
    PhysicalKey::Left,   PhysicalKey::Other, PhysicalKey::Right, PhysicalKey::Home,
    PhysicalKey::Up,     PhysicalKey::PageUp, PhysicalKey::Delete,
};

constexpr bool isKeypadDigitOrPoint(PhysicalKey key) {
  return key >= PhysicalKey::Keypad0 && key <= PhysicalKey::KeypadPeriod;
}

// Keys without Ctrl or Alt.
constexpr KeyAction plainAction(PhysicalKey key) {
  using input::Key;
  switch (key) {
    case PhysicalKey::Up: return press(Key::Up);
    case PhysicalKey::Down: return press(Key::Down);
    case PhysicalKey::Left: return press(Key::Left);
    case PhysicalKey::Right: return press(Key::Right);
    case PhysicalKey::Home: return press(Key::Home);
    case PhysicalKey::End: return press(Key::End);
    case PhysicalKey::Insert: return press(Key::Ins);
    case PhysicalKey::Delete: return press(Key::Del);
    case PhysicalKey::PageUp: return press(Key::PgUp);
    case PhysicalKey::PageDown: return press(Key::PgDn);
    case PhysicalKey::F1: return press(Key::F1);
    case PhysicalKey::F2: return press(Key::F2);
    case PhysicalKey::F3: return press(Key::F3);
    case PhysicalKey::F4: return press(Key::F4);
    case PhysicalKey::F5: return press(Key::F5);
    case PhysicalKey::F6: return press(Key::F6);
    case PhysicalKey::F7: return press(Key::F7);
    case PhysicalKey::F8: return press(Key::F8);
    case PhysicalKey::F9: return press(Key::F9);
    case PhysicalKey::F10: return press(Key::F10);
    case PhysicalKey::Escape: return press(Key::Esc);
    case PhysicalKey::Return:
    case PhysicalKey::KeypadEnter: return press(Key::Enter);
    case PhysicalKey::Backspace: return press(Key::Backspace);
    case PhysicalKey::Tab: return press(Key::Tab);
    default: return ignore();
  }
}

// With Ctrl held only the keys that have a Ctrl form on the PC deliver anything.
constexpr KeyAction ctrlAction(PhysicalKey key) {
  using input::Key;
  switch (key) {
    case PhysicalKey::Left: return press(Key::CtrlLeft);
    case PhysicalKey::Right: return press(Key::CtrlRight);
    case PhysicalKey::End: return press(Key::CtrlEnd);
    case PhysicalKey::Home: return press(Key::CtrlHome);
    // The window's loudness: keys the PC's table gives the game nothing for.
    case PhysicalKey::PageUp: return KeyAction{KeyAction::Kind::Louder, Key::Enter};
    case PhysicalKey::PageDown: return KeyAction{KeyAction::Kind::Softer, Key::Enter};
    // The PC's Break key is Scroll Lock; Pause and C stand in for it on keyboards without one.
    case PhysicalKey::ScrollLock:
    case PhysicalKey::Pause:
    case PhysicalKey::LetterC: return press(Key::CtrlBreak);
    default: return ignore();
  }
}

}  // namespace detail

// The action of a key press. Printable characters other than the keypad's are not delivered here but as typed
// text.
constexpr KeyAction actionOf(PhysicalKey key, Modifiers mods) {
  if (detail::isKeypadDigitOrPoint(key)) {
    // Shift inverts Num Lock on the keypad, as on the PC.
    if (mods.numLock != mods.shift) {
      if (mods.alt || mods.ctrl) return detail::ignore();
      return detail::type(detail::kKeypadCharacter[detail::keypadIndex(key)]);
    }
    key = detail::kKeypadCursor[detail::keypadIndex(key)];
  }
  // F12 is the window's own under any modifiers: it never reaches the key queue.
  if (key == PhysicalKey::F12) return KeyAction{KeyAction::Kind::Screenshot, input::Key::Enter};
  // F11 mutes the window's sound and brings it back, under any modifiers; the game reads no F11.
  if (key == PhysicalKey::F11) return KeyAction{KeyAction::Kind::ToggleMute, input::Key::Enter};
  if (mods.alt) {
    if (mods.ctrl) return detail::ignore();
    const bool enter = key == PhysicalKey::Return || key == PhysicalKey::KeypadEnter;
    return enter ? KeyAction{KeyAction::Kind::ToggleFullscreen, input::Key::Enter} : detail::altAction(key);
  }
  if (mods.ctrl) return detail::ctrlAction(key);
  return detail::plainAction(key);
}

// Whether the PC repeats a key held down: every key but the shift and lock keys, Ins among them (the PC counts
// only the first press of a toggle). The window's own keys (full screen, the screenshot, the sound's) do not
// repeat either.
constexpr bool repeatsOnPc(PhysicalKey key, Modifiers mods) {
  switch (key) {
    case PhysicalKey::Shift:
    case PhysicalKey::Ctrl:
    case PhysicalKey::Alt:
    case PhysicalKey::CapsLock:
    case PhysicalKey::NumLock:
    case PhysicalKey::ScrollLock:
    case PhysicalKey::Insert:
      return false;
    default:
      break;
  }
  const KeyAction action = actionOf(key, mods);
  if (action.windowOwn()) return false;
  return !(action.kind == KeyAction::Kind::Press && action.key == input::Key::Ins);
}

// The code points of UTF-8 text; a malformed sequence is skipped a byte at a time.
inline std::vector<char32_t> decodeUtf8(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t pos = 0; pos < text.size();)
    if (auto cp = input::nextCodePoint(text, pos)) out.push_back(*cp);
  return out;
}

// The code-page-437 characters that typed text delivers: each character the page has and the font draws;
// the others are dropped.
inline std::vector<std::uint8_t> typedCharacters(std::string_view utf8) {
  std::vector<std::uint8_t> out;
  for (char32_t cp : decodeUtf8(utf8))
    if (auto c = input::cp437FromUnicode(cp)) out.push_back(*c);
  return out;
}

}  // namespace leaper::platform::live
