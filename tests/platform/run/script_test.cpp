// Reading script files: every kind of event, comments, quotes and line ends, and the faults that name their line.
#include "platform/run/script.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "machine/input/code_page.hpp"
#include "support/scratch_directory.hpp"

namespace leaper::platform::run {
namespace {

using Kind = ScriptEvent::Kind;
using std::chrono::milliseconds;

std::vector<ScriptEvent> parse(const std::string& text) {
  std::istringstream in(text);
  return parseScript(in);
}

// A compact spelling of an event, so that a whole script's result reads as one string.
std::string describe(const ScriptEvent& e) {
  std::string out = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(e.at).count()) + ":";
  switch (e.kind) {
    case Kind::Key: return out + "key" + std::to_string(static_cast<int>(e.key));
    case Kind::Characters: {
      std::string typed;
      // Each character after the first repeats the time, so "ANN" at 100 reads as three entries
      // though it is one event. These strings therefore cannot tell one text event from several;
      // AQuotedTextIsOneEventHoldingItsCharacters checks that. The cast to an unsigned byte keeps
      // codes above 127 positive where char is signed, so 130 does not print as -126.
      for (const char c : e.characters)
        typed += (typed.empty() ? "char" : " " + out + "char") + std::to_string(static_cast<std::uint8_t>(c));
      return out + typed;
    }
    case Kind::Stick: return out + "stick" + std::to_string(e.x) + "," + std::to_string(e.y);
    case Kind::Vram: return out + "vram " + e.path;
    case Kind::Png: return out + "png " + e.path;
    case Kind::Text: return out + "text " + e.path;
    case Kind::Close: return out + "close";
  }
  // Reached only if kind holds a value outside the cases above.
  return out + "?";
}

std::string describe(const std::vector<ScriptEvent>& events) {
  std::string out;
  for (const auto& e : events) out += (out.empty() ? "" : " ") + describe(e);
  return out;
}

// Takes the number from the enumeration itself, so the expected strings stay right if the keys are
// reordered.
std::string keyText(input::Key key) { return "key" + std::to_string(static_cast<int>(key)); }

TEST(ScriptParsing, ReadsEveryKindOfEvent) {
  struct Case {
    const char* script;
    std::string events;
  };
  // Among the edges here: the last line needs no line end, \r\n ends a line as \n does, and a
  // leading UTF-8 byte order mark is skipped. A # starts a comment even directly after a word, as
  // in Down#tight, but is an ordinary character inside quotes, where " #x" gives 32, 35 and 120.
  const Case cases[] = {
      {"0 Up\n", "0:" + keyText(input::Key::Up)},
      {"250 Ctrl-Break", "250:" + keyText(input::Key::CtrlBreak)},
      {"100 \"K\"\n", "100:char75"},
      {"100 \"ANN\"", "100:char65 100:char78 100:char78"},
      {"5 \"a\\\"b\\\\\"", "5:char97 5:char34 5:char98 5:char92"},
      {"7 \"\"", ""},
      {"9 \" #x\"", "9:char32 9:char35 9:char120"},
      {"7 stick 0 255", "7:stick0,255"},
      {"7\tstick\t128   64  ", "7:stick128,64"},
      {"8 vram out.bin", "8:vram out.bin"},
      {"8 png shots/a.png", "8:png shots/a.png"},
      {"8 text screen.txt", "8:text screen.txt"},
      {"9 close", "9:close"},
      {"10 Up # hop\n# a whole comment line\n\n   \n\t\n20 Down#tight", "10:" + keyText(input::Key::Up) + " 20:" +
                                                                         keyText(input::Key::Down)},
      {"0 Up\r\n10 \"a\"\r\n10 vram v.bin\r\n", "0:" + keyText(input::Key::Up) + " 10:char97 10:vram v.bin"},
      {"\xEF\xBB\xBF" "0 close", "0:close"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(describe(parse(c.script)), c.events);
  }
}

TEST(ScriptParsing, KnowsEveryKeyName) {
  // Names must match exactly, case included: RefusesABadLineNamingIt has "up" and F11 refused.
  const std::pair<const char*, input::Key> names[] = {
      {"Up", input::Key::Up},           {"Down", input::Key::Down},
      {"Left", input::Key::Left},       {"Right", input::Key::Right},
      {"Esc", input::Key::Esc},         {"Enter", input::Key::Enter},
      {"Backspace", input::Key::Backspace}, {"Tab", input::Key::Tab},
      {"Del", input::Key::Del},         {"Ins", input::Key::Ins},
      {"Home", input::Key::Home},       {"End", input::Key::End},
      {"Ctrl-End", input::Key::CtrlEnd}, {"Ctrl-Home", input::Key::CtrlHome},
      {"Ctrl-Left", input::Key::CtrlLeft}, {"Ctrl-Right", input::Key::CtrlRight},
      {"Ctrl-Break", input::Key::CtrlBreak}, {"F1", input::Key::F1},
      {"F2", input::Key::F2},           {"F3", input::Key::F3},
      {"F4", input::Key::F4},           {"F5", input::Key::F5},
      {"F6", input::Key::F6},           {"F7", input::Key::F7},
      {"F8", input::Key::F8},           {"F9", input::Key::F9},
      {"F10", input::Key::F10},
  };
  for (const auto& [name, key] : names) {
    SCOPED_TRACE(name);
    const auto events = parse(std::string("3 ") + name);
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].kind, Kind::Key);
    EXPECT_EQ(events[0].key, key);
  }
}

// Each sequence becomes one code whatever its length, so the 13 bytes between the quotes give six
// characters; C3 A9, for one, becomes 130.
TEST(ScriptParsing, DecodesUtf8TextIntoTheCodePage) {
  // Two- and three-byte sequences: e-acute, n-tilde, the pound sign, a double box corner and the full block.
  EXPECT_EQ(describe(parse("# x\n0 \"a\xC3\xA9\xC3\xB1\xC2\xA3\xE2\x95\x94\xE2\x96\x88\"")),
            "0:char97 0:char130 0:char164 0:char156 0:char201 0:char219");
}

TEST(ScriptParsing, KeepsTheLineOfEachEvent) {
  const auto events = parse("# header\n\n5 \"ab\"\r\n6 close\n");
  ASSERT_EQ(events.size(), 2U);
  EXPECT_EQ(events[0].line, 3);
  EXPECT_EQ(events[1].line, 4);
  EXPECT_EQ(events[1].at, milliseconds(6));
}

// A quoted text is kept as one event holding its characters, however long; an empty one is no event at all.
TEST(ScriptParsing, AQuotedTextIsOneEventHoldingItsCharacters) {
  // Exactly the largest text allowed; RefusesATextOfMoreThan65536Characters tries one character
  // more.
  const std::string longest(65536, 'x');
  const auto events = parse("5 \"a\\\"b\"\n6 \"\"\n7 \"" + longest + "\"");
  // Three lines give two events, as the empty text at 6 leaves none; events[1] is thus the one at
  // 7.
  ASSERT_EQ(events.size(), 2U);
  EXPECT_EQ(events[0].kind, Kind::Characters);
  EXPECT_EQ(events[0].characters, "a\"b");
  EXPECT_EQ(events[1].characters, longest);
  EXPECT_EQ(events[1].at, milliseconds(7));
}

TEST(ScriptParsing, RefusesATextOfMoreThan65536Characters) {
  try {
    parse("0 Up\n5 \"" + std::string(65537, 'x') + "\"");
    ADD_FAILURE() << "accepted";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.line(), 2);
    EXPECT_EQ(std::string(e.what()), "a quoted text holds at most 65536 characters: split it over several lines");
  }
}

TEST(ScriptParsing, RefusesABadLineNamingIt) {
  struct Case {
    const char* script;
    int line;
    // Only a fragment looked for in the message, so the wording around it may change.
    const char* mentions;
  };
  // Some refusals are less plain than others. In "abc\" the backslash escapes the closing quote,
  // so the text never ends. Stick values run from 0 to 255, so 256 and -1 both fail. The bytes E2
  // 82 AC are sound UTF-8 for U+20AC and fail for want of a code in the character set, while FF
  // alone and a cut-off C3 fail as UTF-8. The latest time, 1000000000000, is passed by a single
  // millisecond in the last row.
  const Case cases[] = {
      {"0 Up\n100 Down\n50 Left\n", 3, "50"},
      {"0 Jump", 1, "Jump"},
      {"0 up", 1, "up"},
      {"0 F11", 1, "F11"},
      {"# c\n0 stick 256 0", 2, "stick"},
      {"0 stick 1", 1, "stick"},
      {"0 stick -1 5", 1, "stick"},
      {"0 stick x 5", 1, "stick"},
      {"0 vram", 1, "file name"},
      {"0 png # no name", 1, "file name"},
      {"0 text\r\n", 1, "file name"},
      {"0 Up\n1 \"abc", 2, "quote"},
      {"1 \"abc\\\"", 1, "quote"},
      {"1 \"a\\nb\"", 1, "\\n"},
      {"1 \"\xE6\x97\xA5\"", 1, "the character U+65E5 is not in the PC's character set"},
      {"1 \"\xE2\x82\xAC\"", 1, "U+20AC is not"},
      {"1 \"\xF0\x9F\x90\xB8\"", 1, "U+1F438 is not"},
      {"1 \"a\tb\"", 1, "U+0009 is not"},
      {"1 \"\xE2\x99\xAA\"", 1, "U+266A is the picture of the control code 13"},
      {"1 \"\xFF\"", 1, "UTF-8"},
      {"1 \"\xC3\"", 1, "UTF-8"},
      {"Up", 1, "milliseconds"},
      {"1.5 Up", 1, "1.5"},
      {"-1 Up", 1, "-1"},
      {"100", 1, "event"},
      {"100 # only a comment", 1, "event"},
      {"0 Up Down", 1, "Down"},
      {"0 close now", 1, "now"},
      {"0 \"a\" \"b\"", 1, "\"b\""},
      {"0 vram a b", 1, "b"},
      {"99999999999999 Up", 1, "the time 99999999999999 is later than 1000000000000, the latest millisecond"},
      {"1000000000001 Up", 1, "is later than 1000000000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    try {
      parse(c.script);
      // Reached only when parse returns normally. It records a failure without throwing, so the
      // loop goes on to the next script.
      ADD_FAILURE() << "accepted";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.line(), c.line);
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
  }
}

TEST(ScriptParsing, EqualTimesAreNotDecreasing) {
  // Only a time smaller than the one before is refused, as 50 after 100 is.
  EXPECT_EQ(parse("5 Up\n5 Down\n5 close").size(), 3U);
}

TEST(ScriptLoading, ReadsAFileAndRefusesAMissingOne) {
  const testing::ScratchFolder scratch;
  const auto path = scratch / "script.txt";
  {
    // The inner block closes the stream, so the bytes are on file before loadScript opens it;
    // binary mode keeps \r\n as written.
    std::ofstream out(path, std::ios::binary);
    out << "0 \"k\"\r\n100 Enter\r\n";
  }
  EXPECT_EQ(loadScript(path.string()).size(), 2U);
  std::filesystem::remove(path);
  try {
    loadScript(path.string());
    ADD_FAILURE() << "a missing script was read";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.line(), 0);
  }
  // The scratch folder itself: a path that exists but cannot be read as a script.
  EXPECT_THROW(loadScript(scratch.path().string()), ScriptError);
}

// A script is read up to 16 MiB and no further, from a file or from an endless device; a larger one is refused
// before any of it is parsed.
TEST(ScriptLoading, RefusesAScriptLargerThan16MiB) {
  constexpr std::size_t kLimit = 16 * 1024 * 1024;
  const testing::ScratchFolder scratch;
  const auto path = scratch / "script.txt";
  std::string comments;
  while (comments.size() + 128 <= kLimit) comments += "# " + std::string(61, 'c') + "\n";
  // Each round of the loop adds 64 bytes (2 + 61 + 1) and the last one leaves exactly 64 free.
  // This line fills them: 4 for the event, 59 spaces and the line end.
  comments += "0 Up" + std::string(kLimit - comments.size() - 4 - 1, ' ') + "\n";
  ASSERT_EQ(comments.size(), kLimit);
  for (const bool over : {false, true}) {
    SCOPED_TRACE(over);
    // The unnamed stream closes at the end of this statement, before the file is loaded. The extra
    // # would be just an empty comment, so size alone can cause the refusal.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << comments << (over ? "#" : "");
    if (!over) {
      EXPECT_EQ(loadScript(path.string()).size(), 1U);
      continue;
    }
    // The device never reports an end, so this case finishes only if reading stops by itself once
    // past the limit.
    for (const std::string& script : {path.string(), std::string("/dev/zero")}) {
      SCOPED_TRACE(script);
      try {
        loadScript(script);
        ADD_FAILURE() << "accepted";
      } catch (const ScriptError& e) {
        EXPECT_EQ(e.line(), 0);
        EXPECT_EQ(std::string(e.what()), "the script is larger than 16 MiB");
      }
    }
  }
}

}  // namespace
}  // namespace leaper::platform::run
