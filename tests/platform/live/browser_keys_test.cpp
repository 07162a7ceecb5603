// The browser's key names as the PC's keys and typed characters (the emscripten-free part of the web platform).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/live/browser_keys.hpp"

namespace leaper::platform::live {
namespace {

using input::Key;
using live::KeyAction;

struct BrowserKeyCase {
  const char* name;
  bool ctrl, alt, shift;
  KeyAction action;
  std::vector<std::uint8_t> characters;
};

KeyAction pressOf(Key key) { return KeyAction{KeyAction::Kind::Press, key}; }

TEST(BrowserKeys, NamesDeliverThePcKeysOrTypedCharacters) {
  const BrowserKeyCase cases[] = {
      {"k", false, false, false, {}, {'k'}},
      {"K", false, false, true, {}, {'K'}},
      {" ", false, false, false, {}, {' '}},
      {"7", false, false, false, {}, {'7'}},  // a keypad digit with Num Lock on is named by its digit
      {"\xC3\xA9", false, false, false, {}, {0x82}},  // é in code page 437
      {"@", true, true, false, {}, {'@'}},            // AltGr reaches the page as Ctrl and Alt together
      {"\xE2\x82\xAC", false, false, false, {}, {}},  // the euro sign is not in the code page
      {"ArrowUp", false, false, false, pressOf(Key::Up), {}},
      {"Home", false, false, false, pressOf(Key::Home), {}},  // also the keypad's 7 with Num Lock off
      {"Home", true, false, false, pressOf(Key::CtrlHome), {}},
      {"ArrowLeft", true, false, false, pressOf(Key::CtrlLeft), {}},
      {"F10", false, false, false, pressOf(Key::F10), {}},
      {"Enter", false, false, false, pressOf(Key::Enter), {}},
      {"Escape", false, false, false, pressOf(Key::Esc), {}},
      {"Esc", false, false, false, pressOf(Key::Esc), {}},
      {"Backspace", false, false, false, pressOf(Key::Backspace), {}},
      {"c", true, false, false, pressOf(Key::CtrlBreak), {}},
      {"C", true, false, true, pressOf(Key::CtrlBreak), {}},
      {"Pause", true, false, false, pressOf(Key::CtrlBreak), {}},
      {"Cancel", true, false, false, pressOf(Key::CtrlBreak), {}},
      {"Enter", false, true, false, KeyAction{KeyAction::Kind::ToggleFullscreen, Key::Enter}, {}},
      {"a", false, true, false, pressOf(Key::AltA), {}},  // Alt+letter and Alt+digit give the PC's Alt codes
      {"Z", false, true, true, pressOf(Key::AltZ), {}},
      {"4", false, true, false, pressOf(Key::Alt4), {}},  // not a hop to the left
      {"0", false, true, false, pressOf(Key::Alt0), {}},
      {"r", true, false, false, {}, {}},  // the browser's shortcuts are left alone
      {"Shift", false, false, true, {}, {}},
      {"Dead", false, false, false, {}, {}},
      {"Unidentified", false, false, false, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BrowserKeyAction got = browserKeyAction(c.name, c.ctrl, c.alt, c.shift);
    EXPECT_EQ(got.action, c.action);
    EXPECT_EQ(got.characters, c.characters);
    EXPECT_EQ(got.delivers(), c.action.kind != KeyAction::Kind::Ignore || !c.characters.empty());
  }
}

TEST(BrowserKeys, TextWithoutKeyEventsIsTypedInTheCodePage) {
  const struct {
    const char* text;
    std::vector<std::uint8_t> characters;
  } cases[] = {
      {"Zo\xC3\xAB N\xC3\xBA\xC3\xB1""ez", {'Z', 'o', 0x89, ' ', 'N', 0xA3, 0xA4, 'e', 'z'}},  // Zoë Núñez
      {"a\tb\nc\x7F", {'a', 'b', 'c'}},                 // control characters are no text
      {"\xE2\x82\xAC" "5", {'5'}},                     // the euro sign is not in the code page
      {"\xC3", {}},                                    // a sequence cut short ends the text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(typedText(c.text), c.characters);
  }
}

TEST(BrowserKeys, CursorKeysAndTheirDigitsStandInForTheStickAsInTheWindow) {
  using live::StickDirection;
  const struct {
    const char* key;
    const char* code;
    std::optional<StickDirection> direction;
  } cases[] = {
      {"ArrowUp", "ArrowUp", StickDirection::Up},
      {"ArrowLeft", "Numpad4", StickDirection::Left},  // the keypad with Num Lock off
      {"4", "Numpad4", StickDirection::Left},         // ... and on
      {"6", "Digit6", StickDirection::Right},
      {"Home", "Numpad7", std::nullopt},
      {"8", "", StickDirection::Up},                  // a touch control gives the key's name alone
      {"k", "KeyK", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(standInDirection(c.key, c.code), c.direction);
  }
}

}  // namespace
}  // namespace leaper::platform::live
