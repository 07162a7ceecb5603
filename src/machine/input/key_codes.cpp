// The names the scripts use for the keys.
#include <algorithm>
#include <array>
#include <string_view>

#include "machine/input/key_codes.hpp"

namespace leaper::input {
namespace {

// Looks script key names up in one table by linear search, and numbers the function keys by their
// distance from F1. The rows follow the order of the Key enum, as those of kKeystrokes do, and
// compile-time checks compare the sizes, the name order and a few sample keystrokes. A new key
// therefore needs its place in the enum and a row at the same position in both tables.
struct KeyName {
  Key key;
  std::string_view name;
};

constexpr std::array<KeyName, 65> kKeyNames{{
    {Key::Up, "Up"},           {Key::Down, "Down"},         {Key::Left, "Left"},
    {Key::Right, "Right"},     {Key::Esc, "Esc"},           {Key::Enter, "Enter"},
    {Key::Backspace, "Backspace"}, {Key::Tab, "Tab"},       {Key::Del, "Del"},
    {Key::Ins, "Ins"},         {Key::Home, "Home"},         {Key::End, "End"},
    {Key::CtrlEnd, "Ctrl-End"}, {Key::CtrlHome, "Ctrl-Home"}, {Key::CtrlLeft, "Ctrl-Left"},
    {Key::CtrlRight, "Ctrl-Right"}, {Key::CtrlBreak, "Ctrl-Break"}, {Key::F1, "F1"},
    {Key::F2, "F2"},           {Key::F3, "F3"},             {Key::F4, "F4"},
    {Key::F5, "F5"},           {Key::F6, "F6"},             {Key::F7, "F7"},
    {Key::F8, "F8"},           {Key::F9, "F9"},             {Key::F10, "F10"},
    {Key::PgUp, "PgUp"},       {Key::PgDn, "PgDn"},
    {Key::AltA, "Alt-A"}, {Key::AltB, "Alt-B"}, {Key::AltC, "Alt-C"}, {Key::AltD, "Alt-D"}, {Key::AltE, "Alt-E"},
    {Key::AltF, "Alt-F"}, {Key::AltG, "Alt-G"}, {Key::AltH, "Alt-H"}, {Key::AltI, "Alt-I"}, {Key::AltJ, "Alt-J"},
    {Key::AltK, "Alt-K"}, {Key::AltL, "Alt-L"}, {Key::AltM, "Alt-M"}, {Key::AltN, "Alt-N"}, {Key::AltO, "Alt-O"},
    {Key::AltP, "Alt-P"}, {Key::AltQ, "Alt-Q"}, {Key::AltR, "Alt-R"}, {Key::AltS, "Alt-S"}, {Key::AltT, "Alt-T"},
    {Key::AltU, "Alt-U"}, {Key::AltV, "Alt-V"}, {Key::AltW, "Alt-W"}, {Key::AltX, "Alt-X"}, {Key::AltY, "Alt-Y"},
    {Key::AltZ, "Alt-Z"},
    {Key::Alt1, "Alt-1"}, {Key::Alt2, "Alt-2"}, {Key::Alt3, "Alt-3"}, {Key::Alt4, "Alt-4"}, {Key::Alt5, "Alt-5"},
    {Key::Alt6, "Alt-6"}, {Key::Alt7, "Alt-7"}, {Key::Alt8, "Alt-8"}, {Key::Alt9, "Alt-9"}, {Key::Alt0, "Alt-0"},
}};

// Every key has a name, and the keystroke table has an entry for every key.
static_assert(kKeyNames.size() == kKeystrokes.size());
// Alt0 is the last enumerator, so its value plus one is the number of keys: 64 + 1 = 65. A key
// added after it must take its place here.
static_assert(static_cast<std::size_t>(Key::Alt0) + 1 == kKeystrokes.size());
// Equal sizes would not reveal shifted rows, so keys at the start, middle and end are sampled.
static_assert(keystrokeOf(Key::Up) == Keystroke{0, 72} && keystrokeOf(Key::F10) == Keystroke{0, 68});
static_assert(keystrokeOf(Key::AltZ) == Keystroke{0, 44} && keystrokeOf(Key::Alt0) == Keystroke{0, 129});

// Each name in the table stands beside its own key.
constexpr bool namesInKeyOrder() {
  for (std::size_t i = 0; i < kKeyNames.size(); ++i)
    if (static_cast<std::size_t>(kKeyNames[i].key) != i) return false;
  return true;
}
static_assert(namesInKeyOrder());

}  // namespace

std::optional<int> functionKeyNumber(Key key) {
  if (key < Key::F1 || key > Key::F10) return std::nullopt;
  // Relies on F1 to F10 being consecutive in the enum: F10 is 26 and F1 is 17, giving 26 - 17 + 1
  // = 10.
  return static_cast<int>(key) - static_cast<int>(Key::F1) + 1;
}

std::optional<Key> keyFromName(std::string_view name) {
  const auto* found =
      std::find_if(kKeyNames.begin(), kKeyNames.end(), [&](const KeyName& k) { return k.name == name; });
  // The match is exact, case included: "up" finds nothing.
  if (found == kKeyNames.end()) return std::nullopt;
  return found->key;
}

}  // namespace leaper::input
