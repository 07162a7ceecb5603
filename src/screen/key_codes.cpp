// The PC's key codes: what each non-character key delivers, and the names the scripts use for the keys.
#include <algorithm>
#include <array>
#include <string_view>

#include "screen/keyboard.hpp"

namespace leaper::screen {
namespace {

// Holds name and keystroke of each key in one table and answers lookups from it. A name is found
// by linear search, a keystroke by using the key's enumeration value as the index, and a
// function-key number by arithmetic on the enumeration. The index lookup is only right while the
// rows follow the order of Key, which is checked at compile time.
struct KeyCode {
  Key key;
  std::string_view name;
  Keystroke stroke;
};

// Character 0 is what marks a keystroke as extended, so character() below must not be given 0.
constexpr Keystroke extended(std::uint8_t scan) { return Keystroke{0, scan}; }
constexpr Keystroke character(std::uint8_t c) { return Keystroke{c, 0}; }

constexpr std::array<KeyCode, 27> kKeyCodes{{
    {Key::Up, "Up", extended(72)},
    {Key::Down, "Down", extended(80)},
    {Key::Left, "Left", extended(75)},
    {Key::Right, "Right", extended(77)},
    {Key::Esc, "Esc", character(27)},
    {Key::Enter, "Enter", character(13)},
    {Key::Backspace, "Backspace", character(8)},
    {Key::Tab, "Tab", character(9)},
    {Key::Del, "Del", extended(83)},
    {Key::Ins, "Ins", extended(82)},
    {Key::Home, "Home", extended(71)},
    {Key::End, "End", extended(79)},
    {Key::CtrlEnd, "Ctrl-End", extended(117)},
    {Key::CtrlHome, "Ctrl-Home", extended(119)},
    {Key::CtrlLeft, "Ctrl-Left", extended(115)},
    {Key::CtrlRight, "Ctrl-Right", extended(116)},
    {Key::CtrlBreak, "Ctrl-Break", character(3)},
    {Key::F1, "F1", extended(59)},
    {Key::F2, "F2", extended(60)},
    {Key::F3, "F3", extended(61)},
    {Key::F4, "F4", extended(62)},
    {Key::F5, "F5", extended(63)},
    {Key::F6, "F6", extended(64)},
    {Key::F7, "F7", extended(65)},
    {Key::F8, "F8", extended(66)},
    {Key::F9, "F9", extended(67)},
    {Key::F10, "F10", extended(68)},
}};

// The table is indexed by the enumeration: each entry must stand at its key's place.
constexpr bool tableInKeyOrder() {
  // Compares each row's key with its index; F1, for example, must stand at index 17. Two swapped
  // rows make the static_assert below fail.
  for (std::size_t i = 0; i < kKeyCodes.size(); ++i)
    if (static_cast<std::size_t>(kKeyCodes[i].key) != i) return false;
  return true;
}
static_assert(tableInKeyOrder());

}  // namespace

Keystroke keystrokeOf(Key key) { return kKeyCodes[static_cast<std::size_t>(key)].stroke; }

std::optional<int> functionKeyNumber(Key key) {
  // Keys outside the block F1 to F10 are turned away first, so the subtraction yields 1 to 10 and
  // F3 gives 19 - 17 + 1 = 3.
  if (key < Key::F1 || key > Key::F10) return std::nullopt;
  return static_cast<int>(key) - static_cast<int>(Key::F1) + 1;
}

std::optional<Key> keyFromName(std::string_view name) {
  const auto* found =
      std::find_if(kKeyCodes.begin(), kKeyCodes.end(), [&](const KeyCode& k) { return k.name == name; });
  // An unknown name, or one in different case, ends the search at end(), which must not be
  // dereferenced.
  if (found == kKeyCodes.end()) return std::nullopt;
  return found->key;
}

}  // namespace leaper::screen
