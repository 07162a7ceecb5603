// The browser's key names as the PC's keys and typed characters (the emscripten-free part of the web platform).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web/browser_keys.hpp"

namespace leaper::platform::web {
namespace {

using screen::Key;
using realtime::KeyAction;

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

}  // namespace
}  // namespace leaper::platform::web
