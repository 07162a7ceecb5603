// What each key delivers, the script names of the keys, function-key texts and the code page of typed characters.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "machine/input/code_page.hpp"
#include "machine/input/key_codes.hpp"
#include "machine/input/key_queue.hpp"
#include "machine/input/key_reads.hpp"
#include "support/headless_machine.hpp"

namespace leaper::input {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using testing::HeadlessMachine;

TEST(KeyNames, EveryScriptNameDeliversItsCode) {
  struct Case {
    const char* name;
    Keystroke stroke;
  };
  // Each pair is the character followed by the scan code. Keys without a character have 0 first,
  // such as Up with {0, 72}; Esc, Enter, Backspace, Tab and Ctrl-Break carry a character and scan
  // code 0.
  const Case cases[] = {
      {"Up", {0, 72}},         {"Down", {0, 80}},       {"Left", {0, 75}},        {"Right", {0, 77}},
      {"Home", {0, 71}},       {"End", {0, 79}},        {"Ins", {0, 82}},         {"Del", {0, 83}},
      {"Ctrl-Left", {0, 115}}, {"Ctrl-Right", {0, 116}}, {"Ctrl-End", {0, 117}},  {"Ctrl-Home", {0, 119}},
      {"F1", {0, 59}},         {"F2", {0, 60}},         {"F5", {0, 63}},          {"F9", {0, 67}},
      {"F10", {0, 68}},        {"Esc", {27, 0}},        {"Enter", {13, 0}},       {"Backspace", {8, 0}},
      {"Tab", {9, 0}},         {"Ctrl-Break", {3, 0}},  {"PgUp", {0, 73}},       {"PgDn", {0, 81}},
      {"Alt-A", {0, 30}},      {"Alt-B", {0, 48}},      {"Alt-P", {0, 25}},       {"Alt-Z", {0, 44}},
      {"Alt-1", {0, 120}},     {"Alt-9", {0, 128}},     {"Alt-0", {0, 129}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto key = keyFromName(c.name);
    // Ends the test on an unknown name, because the next line dereferences key.
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(keystrokeOf(*key), c.stroke);
  }
}

TEST(KeyNames, OnlyTheExactNamesAreKnown) {
  // Near misses: wrong case, a missing hyphen, a trailing blank, function keys outside F1 to F10.
  // A plain "A" is refused as well, because letters are scripted as text and not as named keys.
  for (const char* name : {"", "up", "UP", "F11", "F0", "Ctrl-Del", "CtrlEnd", "Ctrl End", "Enter ", "A", "Alt-a", "Alt-", "AltA", "PageUp"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(keyFromName(name).has_value());
  }
}

TEST(ReadKey, ReturnsOneCharacterOrCodeZeroAndTheScanCode) {
  struct Case {
    Key key;
    std::string read;
  };
  // The s suffix keeps the zero character inside the string; a plain literal converted to
  // std::string would end at it and be empty. 0x44 is 68, the scan code of F10.
  const Case cases[] = {{Key::F10, "\0\x44"s}, {Key::Left, "\0\x4B"s}, {Key::Esc, "\x1B"s}, {Key::Enter, "\r"s}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    HeadlessMachine hm;
    hm.platform.scheduleKey(0ms, c.key);
    EXPECT_EQ(readKey(hm.machine), c.read);
    // The second read proves that the first one took the whole keystroke and left no scan code
    // behind to be read as a character.
    EXPECT_EQ(readKey(hm.machine), "");
  }
}

TEST(ReadKey, NothingPressedGivesEmptyTextWithoutWaiting) {
  HeadlessMachine hm;
  hm.platform.scheduleText(50ms, "a");
  EXPECT_EQ(readKey(hm.machine), "");
  // The "a" is due at 50 ms. A clock still at 0 shows that readKey did not wait for it.
  EXPECT_EQ(hm.platform.clock(), 0ms);
}

TEST(ReadKey, SeesAKeyDueNowAndTakesKeysInArrivalOrder) {
  HeadlessMachine hm;
  // Nothing polls the platform before the first read, so readKey itself has to fetch the keys that
  // are due.
  hm.platform.scheduleText(0ms, "k");
  hm.platform.scheduleKey(0ms, Key::Up);
  hm.platform.scheduleText(0ms, "2");
  EXPECT_EQ(readKey(hm.machine), "k");
  // H is character 72, the scan code of Up.
  EXPECT_EQ(readKey(hm.machine), "\0H"s);
  EXPECT_EQ(readKey(hm.machine), "2");
}

TEST(WaitKeys, ExtendedKeyYieldsOnlyItsCodeZero) {
  HeadlessMachine hm;
  hm.platform.scheduleKey(30ms, Key::Up);
  // Unlike readKey, waitKeys returns one character per keystroke. The scan code 72 is dropped, and
  // the empty queue below shows that it is not kept for a later read.
  EXPECT_EQ(waitKeys(hm.machine, 1), "\0"s);
  EXPECT_EQ(hm.platform.clock(), 30ms);
  EXPECT_TRUE(hm.machine.keys.empty());
}

TEST(WaitKeys, WaitsForEveryKeystrokeWithoutEcho) {
  HeadlessMachine hm;
  hm.platform.scheduleText(10ms, "y");
  hm.platform.scheduleKey(20ms, Key::F10);
  hm.platform.scheduleText(40ms, "N");
  // F10 counts as one of the three keystrokes and contributes its zero, so the result has exactly
  // three characters.
  EXPECT_EQ(waitKeys(hm.machine, 3), "y\0N"s);
  EXPECT_EQ(hm.platform.clock(), 40ms);
  // The display's version is still 0, which shows that waiting for keys drew nothing.
  EXPECT_EQ(hm.machine.display.version(), 0U);
}

TEST(FlushKeyboard, DiscardsWaitingKeysAndThoseDueNow) {
  HeadlessMachine hm;
  hm.platform.scheduleText(0ms, "ab");
  // Moves "ab" into the queue, while the "c" scheduled next is due but not yet fetched. The flush
  // must remove both kinds, yet leave the "d" of 5 ms alone.
  hm.platform.poll();
  hm.platform.scheduleText(0ms, "c");
  hm.platform.scheduleText(5ms, "d");
  flushKeyboard(hm.machine);
  EXPECT_EQ(readKey(hm.machine), "");
  hm.platform.waitUntil(5ms);
  EXPECT_EQ(readKey(hm.machine), "d");
}

TEST(FunctionKeys, TextIsDeliveredOneKeystrokePerCharacter) {
  KeyQueue q;
  q.setFunctionKeyText(3, "RUN\r");
  q.press(Key::F3);
  // The std::string yields the four characters of the text; looping over the bare literal would
  // add its closing zero as a fifth.
  for (char c : "RUN\r"s) EXPECT_EQ(q.take(), (Keystroke{static_cast<std::uint8_t>(c), 0}));
  EXPECT_TRUE(q.empty());
}

TEST(FunctionKeys, EmptyTextGivesTheExtendedCode) {
  KeyQueue q;
  q.setFunctionKeyText(10, "X");
  // Setting a text first shows that an empty one removes it and brings back the key's own code.
  // F1, which was given no text, behaves the same way.
  q.setFunctionKeyText(10, "");
  q.press(Key::F10);
  q.press(Key::F1);
  EXPECT_EQ(q.take(), (Keystroke{0, 68}));
  EXPECT_EQ(q.take(), (Keystroke{0, 59}));
}

TEST(FunctionKeys, TextLongerThanTheRoomLeftIsCut) {
  KeyQueue q;
  // Twelve of the fifteen places are taken, so three of the five characters fit: ABC goes in, D
  // and E are dropped.
  for (int i = 0; i < 12; ++i) q.type('.');
  q.setFunctionKeyText(1, "ABCDE");
  q.press(Key::F1);
  // Takes the twelve dots off first, so that rest holds just what the function key delivered.
  for (int i = 0; i < 12; ++i) q.take();
  std::string rest;
  while (auto k = q.take()) rest += static_cast<char>(k->character);
  EXPECT_EQ(rest, "ABC");
}

TEST(KeyQueue, HoldsFifteenKeystrokesAndDropsTheSixteenth) {
  KeyQueue q;
  // '@' + 1 is 'A', so the fifteenth character is 'O' and the sixteenth, 'P', finds the queue
  // full. The oldest keystrokes are kept and the newest is lost.
  for (int i = 1; i <= 16; ++i) q.type(static_cast<std::uint8_t>('@' + i));
  q.press(Key::Up);  // also dropped
  std::string taken;
  while (auto k = q.take()) taken += static_cast<char>(k->character);
  EXPECT_EQ(taken, "ABCDEFGHIJKLMNO");
  q.press(Key::Up);  // room again
  EXPECT_EQ(q.take(), (Keystroke{0, 72}));
}

TEST(KeyQueue, ClearEmptiesIt) {
  KeyQueue q;
  q.type('a');
  q.press(Key::Down);
  q.clear();
  EXPECT_TRUE(q.empty());
  EXPECT_FALSE(q.take().has_value());
}

TEST(CodePage437, PrintableAsciiMapsToItself) {
  for (char32_t c = 32; c <= 126; ++c) EXPECT_EQ(cp437FromUnicode(c), static_cast<std::uint8_t>(c));
}

TEST(CodePage437, ControlsDeleteAndCharactersOutsideThePageAreDropped) {
  for (char32_t c : {U'\0', U'\t', U'\r', U'\x1b', U'\x7f', U'\x80', U'\u20ac', U'\u4e00', U'\U0001F438'}) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    EXPECT_FALSE(cp437FromUnicode(c).has_value());
    // Neither function may claim these characters: they are no text of the page and no picture of
    // a control code.
    EXPECT_FALSE(cp437ControlOfPicture(c).has_value());
  }
}

TEST(CodePage437, EveryCharacterOfTheUpperHalfIsTyped) {
  struct Case {
    char32_t unicode;
    std::uint8_t cp437;
  };
  const Case cases[] = {{U'\u00c7', 128}, {U'\u00fc', 129}, {U'\u00e9', 130}, {U'\u00a3', 156}, {U'\u00f1', 164},
                        {U'\u00d1', 165}, {U'\u00bb', 175}, {U'\u2591', 176}, {U'\u2502', 179}, {U'\u2550', 205},
                        {U'\u256c', 206}, {U'\u250c', 218}, {U'\u2588', 219}, {U'\u03b1', 224}, {U'\u00df', 225},
                        {U'\u2219', 249}, {U'\u00b7', 250}, {U'\u25a0', 254}, {U'\u00a0', 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.unicode));
    EXPECT_EQ(cp437FromUnicode(c.unicode), c.cp437);
  }
  // The 128 code points of the upper half are 128 different ones: each byte 128-255 is typed by exactly one.
  std::set<std::uint8_t> typed;
  // Tries every code point in this range. Each result from 128 up must be new to the set, so a
  // final size of 128 means that all bytes from 128 to 255 occurred, each once.
  for (char32_t cp = 0xA0; cp < 0x2600; ++cp) {
    if (const auto c = cp437FromUnicode(cp); c && *c >= 128) {
      EXPECT_TRUE(typed.insert(*c).second) << *c;
    }
  }
  EXPECT_EQ(typed.size(), 128U);
}

// The pictures the page shows for its control codes stand for keys (the note sign for Enter, the left arrow for
// Escape), so they are named as such instead of being typed as text.
TEST(CodePage437, ThePicturesOfTheControlCodesAreNotTyped) {
  struct Case {
    char32_t unicode;
    std::uint8_t control;
  };
  // The two functions exclude each other here: U+266A gives no typed character, but it does give
  // control code 13, the character Enter delivers.
  const Case cases[] = {{U'\u263a', 1}, {U'\u2665', 3}, {U'\u25d8', 8}, {U'\u266a', 13},
                        {U'\u00a7', 21}, {U'\u2190', 27}, {U'\u25bc', 31}, {U'\u2302', 127}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.unicode));
    EXPECT_FALSE(cp437FromUnicode(c.unicode).has_value());
    EXPECT_EQ(cp437ControlOfPicture(c.unicode), c.control);
  }
}

}  // namespace
}  // namespace leaper::input
