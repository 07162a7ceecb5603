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

#include "platform/realtime/key_map.hpp"

namespace leaper::platform::web {

// What one key press delivers: a key of the PC's table (or the full-screen toggle, or nothing), or the
// code-page-437 characters of typed text.
struct BrowserKeyAction {
  realtime::KeyAction action;
  std::vector<std::uint8_t> characters;
  bool delivers() const { return action.kind != realtime::KeyAction::Kind::Ignore || !characters.empty(); }
};

namespace detail {

using realtime::PhysicalKey;

inline constexpr std::array<std::pair<std::string_view, PhysicalKey>, 27> kNamedKeys{{
    {"ArrowUp", PhysicalKey::Up},
    {"ArrowDown", PhysicalKey::Down},
    {"ArrowLeft", PhysicalKey::Left},
    {"ArrowRight", PhysicalKey::Right},
    {"Home", PhysicalKey::Home},
    {"End", PhysicalKey::End},
    {"Insert", PhysicalKey::Insert},
    {"Delete", PhysicalKey::Delete},
    {"PageUp", PhysicalKey::PageUp},
    {"PageDown", PhysicalKey::PageDown},
    {"F1", PhysicalKey::F1},
    {"F2", PhysicalKey::F2},
    {"F3", PhysicalKey::F3},
    {"F4", PhysicalKey::F4},
    {"F5", PhysicalKey::F5},
    {"F6", PhysicalKey::F6},
    {"F7", PhysicalKey::F7},
    {"F8", PhysicalKey::F8},
    {"F9", PhysicalKey::F9},
    {"F10", PhysicalKey::F10},
    {"Escape", PhysicalKey::Escape},
    {"Enter", PhysicalKey::Return},
    {"Backspace", PhysicalKey::Backspace},
    {"Tab", PhysicalKey::Tab},
    {"Pause", PhysicalKey::Pause},
    // Ctrl+Pause reaches some systems as the Cancel key.
    {"Cancel", PhysicalKey::Pause},
    // An older browser's name of Escape.
    {"Esc", PhysicalKey::Escape},
}};

inline PhysicalKey namedKey(std::string_view name) {
  for (const auto& [text, key] : kNamedKeys)
    if (text == name) return key;
  return PhysicalKey::Other;
}

// The one code point of a key name that is a single character, or 0.
inline char32_t singleCharacter(std::string_view name) {
  std::size_t pos = 0;
  const auto cp = screen::nextCodePoint(name, pos);
  return cp && pos == name.size() ? *cp : 0;
}

// The physical key of a Latin letter (either case) or a digit; nullopt for every other character.
inline std::optional<PhysicalKey> letterOrDigitKey(char32_t c) {
  const auto after = [](PhysicalKey first, char32_t offset) {
    return static_cast<PhysicalKey>(static_cast<int>(first) + static_cast<int>(offset));
  };
  if (c >= U'a' && c <= U'z') return after(PhysicalKey::LetterA, c - U'a');
  if (c >= U'A' && c <= U'Z') return after(PhysicalKey::LetterA, c - U'A');
  if (c >= U'0' && c <= U'9') return after(PhysicalKey::Digit0, c - U'0');
  return std::nullopt;
}

}  // namespace detail

// A key press as the browser reports it: its key name and the modifiers held.
inline BrowserKeyAction browserKeyAction(std::string_view name, bool ctrl, bool alt, bool shift) {
  BrowserKeyAction out;
  const char32_t character = detail::singleCharacter(name);
  // Ctrl or Alt alone makes a shortcut of a character key; both together (AltGr on many layouts) type.
  const bool shortcut = ctrl != alt;
  if (character != 0 && character >= 0x20 && !shortcut) {
    if (const auto c = screen::cp437FromUnicode(character)) out.characters.push_back(*c);
    return out;
  }
  realtime::PhysicalKey key = detail::namedKey(name);
  // A letter or digit held with Ctrl or Alt is its physical key: Ctrl+C breaks, Alt+letter gives the PC's Alt code.
  if (const auto physical = detail::letterOrDigitKey(character)) key = *physical;
  // Num Lock is already applied to the browser's names of the keypad's keys.
  out.action = realtime::actionOf(key, realtime::Modifiers{ctrl, alt, shift, false});
  return out;
}

}  // namespace leaper::platform::web
