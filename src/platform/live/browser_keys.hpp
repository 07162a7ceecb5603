// How a browser's key press becomes the PC's: the browser names the key after the layout and Num Lock have been
// applied ("a", "A", "7", "Home", "ArrowUp", "F5"), so a name of one character is typed text and the other names
// are looked up as the window's physical keys, whose table (key_map.hpp) gives the PC key under the modifiers.
// Free of emscripten, so that it can be tested natively.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/live/key_map.hpp"
#include "platform/live/stick_mapping.hpp"

namespace leaper::platform::live {

// What one key press delivers: a key of the PC's table (or the full-screen toggle, or nothing), or the
// code-page-437 characters of typed text.
struct BrowserKeyAction {
  live::KeyAction action;
  std::vector<std::uint8_t> characters;
  bool delivers() const { return action.kind != live::KeyAction::Kind::Ignore || !characters.empty(); }
};

namespace detail {

using live::PhysicalKey;

inline constexpr std::array<std::pair<std::string_view, live::PhysicalKey>, 27> kNamedKeys{{
    {"ArrowUp", live::PhysicalKey::Up},
    {"ArrowDown", live::PhysicalKey::Down},
    {"ArrowLeft", live::PhysicalKey::Left},
    {"ArrowRight", live::PhysicalKey::Right},
    {"Home", live::PhysicalKey::Home},
    {"End", live::PhysicalKey::End},
    {"Insert", live::PhysicalKey::Insert},
    {"Delete", live::PhysicalKey::Delete},
    {"PageUp", live::PhysicalKey::PageUp},
    {"PageDown", live::PhysicalKey::PageDown},
    {"F1", live::PhysicalKey::F1},
    {"F2", live::PhysicalKey::F2},
    {"F3", live::PhysicalKey::F3},
    {"F4", live::PhysicalKey::F4},
    {"F5", live::PhysicalKey::F5},
    {"F6", live::PhysicalKey::F6},
    {"F7", live::PhysicalKey::F7},
    {"F8", live::PhysicalKey::F8},
    {"F9", live::PhysicalKey::F9},
    {"F10", live::PhysicalKey::F10},
    {"Escape", live::PhysicalKey::Escape},
    {"Enter", live::PhysicalKey::Return},
    {"Backspace", live::PhysicalKey::Backspace},
    {"Tab", live::PhysicalKey::Tab},
    {"Pause", live::PhysicalKey::Pause},
    // Ctrl+Pause reaches some systems as the Cancel key.
    {"Cancel", live::PhysicalKey::Pause},
    // An older browser's name of Escape.
    {"Esc", live::PhysicalKey::Escape},
}};

inline live::PhysicalKey namedKey(std::string_view name) {
  for (const auto& [text, key] : kNamedKeys)
    if (text == name) return key;
  return live::PhysicalKey::Other;
}

// The one code point of a key name that is a single character, or 0.
inline char32_t singleCharacter(std::string_view name) {
  std::size_t pos = 0;
  const auto cp = input::nextCodePoint(name, pos);
  return cp && pos == name.size() ? *cp : 0;
}

// The physical key of a Latin letter (either case) or a digit; nullopt for every other character.
inline std::optional<live::PhysicalKey> letterOrDigitKey(char32_t c) {
  const auto after = [](live::PhysicalKey first, char32_t offset) {
    return static_cast<live::PhysicalKey>(static_cast<int>(first) + static_cast<int>(offset));
  };
  if (c >= U'a' && c <= U'z') return after(live::PhysicalKey::LetterA, c - U'a');
  if (c >= U'A' && c <= U'Z') return after(live::PhysicalKey::LetterA, c - U'A');
  if (c >= U'0' && c <= U'9') return after(live::PhysicalKey::Digit0, c - U'0');
  return std::nullopt;
}

}  // namespace detail

// The physical key of a browser's key name: a letter or digit by its character, else the named key.
inline live::PhysicalKey physicalKeyNamed(std::string_view name) {
  if (const auto physical = detail::letterOrDigitKey(detail::singleCharacter(name))) return *physical;
  return detail::namedKey(name);
}

// A key press as the browser reports it: its key name and the modifiers held.
inline BrowserKeyAction browserKeyAction(std::string_view name, bool ctrl, bool alt, bool shift) {
  BrowserKeyAction out;
  const char32_t character = detail::singleCharacter(name);
  // Ctrl or Alt alone makes a shortcut of a character key; both together (AltGr on many layouts) type.
  const bool shortcut = ctrl != alt;
  if (character != 0 && character >= 0x20 && !shortcut) {
    if (const auto c = input::cp437FromUnicode(character)) out.characters.push_back(*c);
    return out;
  }
  live::PhysicalKey key = detail::namedKey(name);
  // A letter or digit held with Ctrl or Alt is its physical key: Ctrl+C breaks, Alt+letter gives the PC's Alt code.
  if (const auto physical = detail::letterOrDigitKey(character)) key = *physical;
  // Num Lock is already applied to the browser's names of the keypad's keys.
  out.action = live::actionOf(key, live::Modifiers{ctrl, alt, shift, false});
  return out;
}

// The code-page-437 characters of text that reached the page without a key event of its own (an input method,
// a compose key, the device's on-screen keyboard): control characters and characters outside the code page are
// left out, as a key press of them would be.
inline std::vector<std::uint8_t> typedText(std::string_view utf8) {
  std::vector<std::uint8_t> out;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const auto cp = input::nextCodePoint(utf8, pos);
    if (!cp) break;
    if (*cp < 0x20 || *cp == 0x7F) continue;
    if (const auto c = input::cp437FromUnicode(*cp)) out.push_back(*c);
  }
  return out;
}

// The keys that stand in for the joystick while no gamepad steers, as in the window: the cursor keys and the
// digits 8 2 4 6 by the name the layout gives them, and the keypad's 8 2 4 6 by their place, whatever Num Lock
// makes of them.
inline std::optional<live::StickDirection> standInDirection(std::string_view key, std::string_view code) {
  using live::StickDirection;
  static constexpr std::array<std::pair<std::string_view, StickDirection>, 4> kKeypad{{
      {"Numpad8", StickDirection::Up},
      {"Numpad2", StickDirection::Down},
      {"Numpad4", StickDirection::Left},
      {"Numpad6", StickDirection::Right},
  }};
  static constexpr std::array<std::pair<std::string_view, StickDirection>, 8> kKeys{{
      {"ArrowUp", StickDirection::Up},
      {"ArrowDown", StickDirection::Down},
      {"ArrowLeft", StickDirection::Left},
      {"ArrowRight", StickDirection::Right},
      {"8", StickDirection::Up},
      {"2", StickDirection::Down},
      {"4", StickDirection::Left},
      {"6", StickDirection::Right},
  }};
  for (const auto& [name, direction] : kKeypad)
    if (code == name) return direction;
  for (const auto& [name, direction] : kKeys)
    if (key == name) return direction;
  return std::nullopt;
}

}  // namespace leaper::platform::live
