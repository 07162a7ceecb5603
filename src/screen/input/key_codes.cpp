// The names the scripts use for the keys.
#include <algorithm>
#include <array>
#include <string_view>

#include "screen/input/key_codes.hpp"

namespace leaper::screen {
namespace {

struct KeyName {
  Key key;
  std::string_view name;
};

// Each row carries its own key, so a lookup does not depend on row order. The 27 is part of the
// type: a row left out would still compile, as a zero key with an empty name.
constexpr std::array<KeyName, 27> kKeyNames{{
    {Key::Up, "Up"},           {Key::Down, "Down"},         {Key::Left, "Left"},
    {Key::Right, "Right"},     {Key::Esc, "Esc"},           {Key::Enter, "Enter"},
    {Key::Backspace, "Backspace"}, {Key::Tab, "Tab"},       {Key::Del, "Del"},
    {Key::Ins, "Ins"},         {Key::Home, "Home"},         {Key::End, "End"},
    {Key::CtrlEnd, "Ctrl-End"}, {Key::CtrlHome, "Ctrl-Home"}, {Key::CtrlLeft, "Ctrl-Left"},
    {Key::CtrlRight, "Ctrl-Right"}, {Key::CtrlBreak, "Ctrl-Break"}, {Key::F1, "F1"},
    {Key::F2, "F2"},           {Key::F3, "F3"},             {Key::F4, "F4"},
    {Key::F5, "F5"},           {Key::F6, "F6"},             {Key::F7, "F7"},
    {Key::F8, "F8"},           {Key::F9, "F9"},             {Key::F10, "F10"},
}};

// Every key has a name, and the keystroke table has an entry for every key.
static_assert(kKeyNames.size() == kKeystrokes.size());
// F10 has to stay the last key: its value 26 plus one gives the 27 entries that keystrokeOf
// indexes by key.
static_assert(static_cast<std::size_t>(Key::F10) + 1 == kKeystrokes.size());
// Pins only the two ends of the table; the order between them must be kept in step with Key by
// hand.
static_assert(keystrokeOf(Key::Up) == Keystroke{0, 72} && keystrokeOf(Key::F10) == Keystroke{0, 68});

}  // namespace

std::optional<int> functionKeyNumber(Key key) {
  // Relies on F1 to F10 being consecutive in Key; F3 gives 2 + 1 = 3.
  if (key < Key::F1 || key > Key::F10) return std::nullopt;
  return static_cast<int>(key) - static_cast<int>(Key::F1) + 1;
}

std::optional<Key> keyFromName(std::string_view name) {
  // The match is exact, case included, so "up" gives nullopt.
  const auto* found =
      std::find_if(kKeyNames.begin(), kKeyNames.end(), [&](const KeyName& k) { return k.name == name; });
  if (found == kKeyNames.end()) return std::nullopt;
  return found->key;
}

}  // namespace leaper::screen
