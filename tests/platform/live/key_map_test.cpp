// The window's key translation and typed text (the SDL-free tables of the window platform).
#include <gtest/gtest.h>

#include <string>

#include "platform/live/key_map.hpp"
#include "platform/window/video_driver.hpp"

namespace leaper::platform::live {
namespace {

using input::Key;

// Designated initialisers have to follow the order in which the members are declared: ctrl, alt,
// shift, numLock. Flags left out are false, so each constant holds just the keys in its name.
constexpr Modifiers kNone{};
constexpr Modifiers kCtrl{.ctrl = true};
constexpr Modifiers kAlt{.alt = true};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kNumLock{.numLock = true};
constexpr Modifiers kNumLockShift{.shift = true, .numLock = true};
constexpr Modifiers kCtrlNumLock{.ctrl = true, .numLock = true};

// The character member keeps its default, because a Press carries only a key.
KeyAction pressOf(Key key) { return KeyAction{KeyAction::Kind::Press, key}; }
// Key::Enter merely fills the key's place, since the character comes after it in the aggregate.
// The cast is needed because braces do not allow a char variable to narrow to an unsigned byte.
KeyAction typeOf(char c) { return KeyAction{KeyAction::Kind::Type, Key::Enter, static_cast<std::uint8_t>(c)}; }
// The default action means that the key press itself gives the game nothing. It is expected both
// for keys without a code and for letters and digits, whose characters arrive separately as typed
// text.
constexpr KeyAction kIgnore{};
// In this and the following window actions Key::Enter is again only a filler: the F12 and F11 rows
// expect it too, although Enter was not pressed.
constexpr KeyAction kToggle{KeyAction::Kind::ToggleFullscreen, Key::Enter};
constexpr KeyAction kScreenshot{KeyAction::Kind::Screenshot, Key::Enter};
constexpr KeyAction kMute{KeyAction::Kind::ToggleMute, Key::Enter};
constexpr KeyAction kLouder{KeyAction::Kind::Louder, Key::Enter};
constexpr KeyAction kSofter{KeyAction::Kind::Softer, Key::Enter};

// One row of a mapping table: the key and the modifiers held go into actionOf, and the whole
// resulting action is compared with expected. The name serves only to identify a failing row.
struct KeyCase {
  const char* name;
  PhysicalKey key;
  Modifiers mods;
  KeyAction expected;
};

TEST(WindowKeyMapping, PhysicalKeysDeliverThePcKeys) {
  // Several keys appear more than once because the modifiers choose the meaning. Return gives
  // Enter alone, the full-screen toggle with Alt, and nothing with Ctrl and Alt together. Page Up
  // goes to the game alone but raises the volume with Ctrl, while F12 takes its screenshot whether
  // or not Ctrl or Alt is held.
  const KeyCase cases[] = {
      {"cursor up", PhysicalKey::Up, kNone, pressOf(Key::Up)},
      {"cursor down", PhysicalKey::Down, kNone, pressOf(Key::Down)},
      {"cursor left", PhysicalKey::Left, kNone, pressOf(Key::Left)},
      {"cursor right", PhysicalKey::Right, kNone, pressOf(Key::Right)},
      {"shift does not change a cursor key", PhysicalKey::Up, kShift, pressOf(Key::Up)},
      {"F1", PhysicalKey::F1, kNone, pressOf(Key::F1)},
      {"F10", PhysicalKey::F10, kNone, pressOf(Key::F10)},
      {"Home", PhysicalKey::Home, kNone, pressOf(Key::Home)},
      {"End", PhysicalKey::End, kNone, pressOf(Key::End)},
      {"Ins", PhysicalKey::Insert, kNone, pressOf(Key::Ins)},
      {"Del", PhysicalKey::Delete, kNone, pressOf(Key::Del)},
      {"Esc", PhysicalKey::Escape, kNone, pressOf(Key::Esc)},
      {"Enter", PhysicalKey::Return, kNone, pressOf(Key::Enter)},
      {"keypad Enter", PhysicalKey::KeypadEnter, kNone, pressOf(Key::Enter)},
      {"keypad Enter with Num Lock", PhysicalKey::KeypadEnter, kNumLock, pressOf(Key::Enter)},
      {"Backspace", PhysicalKey::Backspace, kNone, pressOf(Key::Backspace)},
      {"Tab", PhysicalKey::Tab, kNone, pressOf(Key::Tab)},
      {"Ctrl-Left", PhysicalKey::Left, kCtrl, pressOf(Key::CtrlLeft)},
      {"Ctrl-Right", PhysicalKey::Right, kCtrl, pressOf(Key::CtrlRight)},
      {"Ctrl-End", PhysicalKey::End, kCtrl, pressOf(Key::CtrlEnd)},
      {"Ctrl-Home", PhysicalKey::Home, kCtrl, pressOf(Key::CtrlHome)},
      {"Ctrl+Pause is Ctrl-Break", PhysicalKey::Pause, kCtrl, pressOf(Key::CtrlBreak)},
      {"Ctrl+C is Ctrl-Break", PhysicalKey::LetterC, kCtrl, pressOf(Key::CtrlBreak)},
      {"C alone comes as typed text", PhysicalKey::LetterC, kNone, kIgnore},
      {"Pause alone has no code", PhysicalKey::Pause, kNone, kIgnore},
      {"Ctrl+Up has no code", PhysicalKey::Up, kCtrl, kIgnore},
      {"Ctrl+F1 has no code", PhysicalKey::F1, kCtrl, kIgnore},
      {"page up is extended 73", PhysicalKey::PageUp, kNone, pressOf(Key::PgUp)},
      {"page down is extended 81", PhysicalKey::PageDown, kNone, pressOf(Key::PgDn)},
      {"Ctrl+Scroll Lock is Ctrl-Break", PhysicalKey::ScrollLock, kCtrl, pressOf(Key::CtrlBreak)},
      {"Scroll Lock alone has no code", PhysicalKey::ScrollLock, kNone, kIgnore},
      {"an unknown key", PhysicalKey::Other, kNone, kIgnore},
      {"Alt+Enter toggles full screen", PhysicalKey::Return, kAlt, kToggle},
      {"Alt+keypad Enter toggles full screen", PhysicalKey::KeypadEnter, kAlt, kToggle},
      {"Alt+cursor key has no code", PhysicalKey::Up, kAlt, kIgnore},
      {"F12 takes a screenshot", PhysicalKey::F12, kNone, kScreenshot},
      {"Ctrl+F12 takes a screenshot too", PhysicalKey::F12, kCtrl, kScreenshot},
      {"Alt+F12 takes a screenshot too", PhysicalKey::F12, kAlt, kScreenshot},
      // The window's sound keys: keys the PC's table gives the game nothing for.
      {"F11 mutes", PhysicalKey::F11, kNone, kMute},
      {"Ctrl+F11 mutes too", PhysicalKey::F11, kCtrl, kMute},
      {"Ctrl+Page Up is louder", PhysicalKey::PageUp, kCtrl, kLouder},
      {"Ctrl+Page Down is softer", PhysicalKey::PageDown, kCtrl, kSofter},
      {"Page Down alone is the PC's", PhysicalKey::PageDown, kNone, pressOf(Key::PgDn)},
      {"Ctrl+Alt+Enter does not toggle", PhysicalKey::Return, Modifiers{.ctrl = true, .alt = true}, kIgnore},
  };
  for (const auto& c : cases) {
    // All rows fail at the same line, so the trace is what tells them apart.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(actionOf(c.key, c.mods), c.expected);
  }
}

// Shift reverses Num Lock on the keypad: a digit or point comes when exactly one of the two is
// active, and the cursor meaning when both or neither are.
TEST(WindowKeyMapping, KeypadCarriesDigitsWithNumLockAndCursorKeysWithout) {
  // Keypad 2 with Shift alone types '2', while keypad 1 with Shift and Num Lock is End. With Num
  // Lock off, Ctrl works on the cursor meaning, so keypad 4 becomes Left and then Ctrl-Left. With
  // Num Lock on, Ctrl or Alt with a digit gives nothing. Keypad 5 has no cursor meaning and gives
  // nothing without Num Lock.
  const KeyCase cases[] = {
      {"8 with Num Lock", PhysicalKey::Keypad8, kNumLock, typeOf('8')},
      {"0 with Num Lock", PhysicalKey::Keypad0, kNumLock, typeOf('0')},
      {"point with Num Lock", PhysicalKey::KeypadPeriod, kNumLock, typeOf('.')},
      {"shift with Num Lock off gives the digit", PhysicalKey::Keypad2, kShift, typeOf('2')},
      {"shift with Num Lock off gives the point", PhysicalKey::KeypadPeriod, kShift, typeOf('.')},
      {"7 is Home", PhysicalKey::Keypad7, kNone, pressOf(Key::Home)},
      {"8 is up", PhysicalKey::Keypad8, kNone, pressOf(Key::Up)},
      {"4 is left", PhysicalKey::Keypad4, kNone, pressOf(Key::Left)},
      {"6 is right", PhysicalKey::Keypad6, kNone, pressOf(Key::Right)},
      {"1 is End", PhysicalKey::Keypad1, kNone, pressOf(Key::End)},
      {"2 is down", PhysicalKey::Keypad2, kNone, pressOf(Key::Down)},
      {"0 is Ins", PhysicalKey::Keypad0, kNone, pressOf(Key::Ins)},
      {"point is Del", PhysicalKey::KeypadPeriod, kNone, pressOf(Key::Del)},
      {"5 carries nothing", PhysicalKey::Keypad5, kNone, kIgnore},
      {"9 is page up", PhysicalKey::Keypad9, kNone, pressOf(Key::PgUp)},
      {"3 is page down", PhysicalKey::Keypad3, kNone, pressOf(Key::PgDn)},
      {"Alt with a keypad digit under Num Lock", PhysicalKey::Keypad4, Modifiers{.alt = true, .numLock = true},
       kIgnore},
      {"shift with Num Lock on gives the cursor key", PhysicalKey::Keypad1, kNumLockShift, pressOf(Key::End)},
      {"Ctrl with keypad 4 is Ctrl-Left", PhysicalKey::Keypad4, kCtrl, pressOf(Key::CtrlLeft)},
      {"Ctrl with keypad 1 is Ctrl-End", PhysicalKey::Keypad1, kCtrl, pressOf(Key::CtrlEnd)},
      {"Ctrl with a keypad digit under Num Lock", PhysicalKey::Keypad4, kCtrlNumLock, kIgnore},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(actionOf(c.key, c.mods), c.expected);
  }
}

// Alt turns letters and top-row digits into key presses of their own, where the same keys alone
// are ignored here and left to the typed text. Shift held as well makes no difference, but adding
// Ctrl removes the code.
TEST(WindowKeyMapping, AltWithALetterOrDigitGivesItsExtendedCode) {
  const KeyCase cases[] = {
      {"Alt+A", PhysicalKey::LetterA, kAlt, pressOf(Key::AltA)},
      {"Alt+M", PhysicalKey::LetterM, kAlt, pressOf(Key::AltM)},
      {"Alt+Z", PhysicalKey::LetterZ, kAlt, pressOf(Key::AltZ)},
      {"Alt+Shift+Q is still Alt-Q", PhysicalKey::LetterQ, Modifiers{.alt = true, .shift = true}, pressOf(Key::AltQ)},
      {"Alt+1", PhysicalKey::Digit1, kAlt, pressOf(Key::Alt1)},
      {"Alt+4 does not hop", PhysicalKey::Digit4, kAlt, pressOf(Key::Alt4)},
      {"Alt+9", PhysicalKey::Digit9, kAlt, pressOf(Key::Alt9)},
      {"Alt+0 comes after Alt+9", PhysicalKey::Digit0, kAlt, pressOf(Key::Alt0)},
      {"a letter alone comes as typed text", PhysicalKey::LetterA, kNone, kIgnore},
      {"a digit alone comes as typed text", PhysicalKey::Digit4, kNone, kIgnore},
      {"Ctrl+Alt+letter has no code", PhysicalKey::LetterA, Modifiers{.ctrl = true, .alt = true}, kIgnore},
      {"Alt+F1 has no code", PhysicalKey::F1, kAlt, kIgnore},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(actionOf(c.key, c.mods), c.expected);
  }
  // Through the PC's table: the scan codes of the letters' keys and of the top row.
  EXPECT_EQ(input::keystrokeOf(actionOf(PhysicalKey::LetterA, kAlt).key), (input::Keystroke{0, 30}));
  // The 0 stands where a character would be and marks an extended key; the second number is its
  // code. Letters are numbered by their place on the keyboard, not by the alphabet, so Q is 16 and
  // A is 30.
  EXPECT_EQ(input::keystrokeOf(actionOf(PhysicalKey::LetterQ, kAlt).key), (input::Keystroke{0, 16}));
  EXPECT_EQ(input::keystrokeOf(actionOf(PhysicalKey::Digit1, kAlt).key), (input::Keystroke{0, 120}));
  // The top row runs from 120 for Alt+1 upwards, with 0 after 9: 120 + 9 = 129. Code that counted
  // from the digit 0 would give wrong codes here.
  EXPECT_EQ(input::keystrokeOf(actionOf(PhysicalKey::Digit0, kAlt).key), (input::Keystroke{0, 129}));
}

// Whether a key repeats is a separate question from what it delivers: a plain letter is ignored by
// actionOf, since its character comes as text, but must still repeat.
TEST(WindowKeyMapping, EveryKeyRepeatsButTheShiftAndLockKeys) {
  struct Case {
    const char* name;
    PhysicalKey key;
    Modifiers mods;
    bool repeats;
  };
  // The answer depends on the modifiers as well as on the key. Keypad 0 repeats as a digit with
  // Num Lock but not as Ins without it. Return does not repeat with Alt, nor Page Up with Ctrl,
  // because there they work the window: a held key would otherwise flip full screen back and
  // forth.
  const Case cases[] = {
      {"cursor left", PhysicalKey::Left, kNone, true},
      {"a letter", PhysicalKey::LetterA, kNone, true},
      {"a key of its own layout", PhysicalKey::Other, kNone, true},
      {"Backspace", PhysicalKey::Backspace, kNone, true},
      {"a keypad digit", PhysicalKey::Keypad4, kNumLock, true},
      {"Alt+letter", PhysicalKey::LetterA, kAlt, true},
      {"Shift", PhysicalKey::Shift, kNone, false},
      {"Ctrl", PhysicalKey::Ctrl, kNone, false},
      {"Alt", PhysicalKey::Alt, kNone, false},
      {"Caps Lock", PhysicalKey::CapsLock, kNone, false},
      {"Num Lock", PhysicalKey::NumLock, kNone, false},
      {"Scroll Lock", PhysicalKey::ScrollLock, kNone, false},
      {"Ins", PhysicalKey::Insert, kNone, false},
      {"keypad 0 as Ins", PhysicalKey::Keypad0, kNone, false},
      {"keypad 0 as a digit", PhysicalKey::Keypad0, kNumLock, true},
      {"the full-screen toggle", PhysicalKey::Return, kAlt, false},
      {"the mute key", PhysicalKey::F11, kNone, false},
      {"louder", PhysicalKey::PageUp, kCtrl, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(repeatsOnPc(c.key, c.mods), c.repeats);
  }
}

// Malformed input must neither stop the decoding nor leave a replacement character: the bad bytes
// vanish and the valid text around them is kept.
TEST(WindowTypedText, Utf8IsDecodedAndMalformedBytesSkipped) {
  struct Case {
    const char* name;
    std::string text;
    // Holds one element for each code point, so four bytes of UTF-8 are expected as a single
    // element.
    std::u32string expected;
  };
  // The bytes C3 A9 give 3 * 64 + 0x29 = 0xE9. C0 AF would come to 0x2F, a plain slash, but is
  // refused because one byte suffices for it; ED A0 80 would come to the surrogate D800. The
  // literals are split before "b" because a hex escape would otherwise take that letter as another
  // digit; "y" is no hex digit and needs no split.
  const Case cases[] = {
      {"ASCII", "aZ9 ", U"aZ9 "},
      {"two bytes", "\xC3\xA9", U"\u00E9"},
      {"three bytes", "\xE2\x96\x88", U"\u2588"},
      {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
      {"a stray continuation byte", "a\x80" "b", U"ab"},
      {"a truncated sequence at the end", "a\xE2\x96", U"a"},
      {"an overlong form", "\xC0\xAF" "x", U"x"},
      {"a surrogate", "\xED\xA0\x80y", U"y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = decodeUtf8(c.text);
    // Copied into a u32string so that the result can be compared with the expected text as a
    // whole.
    EXPECT_EQ(std::u32string(decoded.begin(), decoded.end()), c.expected);
  }
}

// Here the four bytes are valid UTF-8, unlike the malformed cases above, but their character is
// not in the code page. It disappears entirely, leaving 'A' and 'b' next to each other with no
// substitute between them.
TEST(WindowTypedText, CharactersWithoutACodePageCharacterAreDropped) {
  const auto typed = typedCharacters("A\xF0\x9F\x98\x80" "b");
  EXPECT_EQ(std::string(typed.begin(), typed.end()), "Ab");
}

}  // namespace
}  // namespace leaper::platform::live

namespace leaper::platform::live {
namespace {

// refusalOf returns an empty optional when the driver may be used and a message when it may not.
// The user's own choice overrides the refusal.
TEST(WindowVideoDriver, DriversThatShowNothingAreRefusedUnlessAskedFor) {
  struct Case {
    const char* driver;
    bool userChose;
    bool refused;
  };
  // Offscreen and dummy each appear twice, differing only in userChose, which shows that the
  // choice alone turns a refusal into acceptance. The drivers with a real display pass without
  // being asked for.
  const Case cases[] = {
      {"x11", false, false},      {"wayland", false, false}, {"offscreen", false, true},
      {"dummy", false, true},     {"offscreen", true, false}, {"dummy", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.driver) + (c.userChose ? " asked for" : ""));
    // The driver's name alone would not identify the row, as two of them occur twice.
    const auto refusal = window::refusalOf(c.driver, c.userChose);
    EXPECT_EQ(refusal.has_value(), c.refused);
    // Accepted drivers have no message to look at. A refusal has to mention --headless, so that a
    // user without a display learns of the option.
    if (refusal) {
      EXPECT_NE(refusal->find("--headless"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace leaper::platform::live
