// The line editor driven by scripted keystrokes on the headless platform, checked by reading the screen back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "platform/run/dumps.hpp"
#include "machine/input/key_codes.hpp"
#include "machine/input/line_editor.hpp"
#include "machine/input/number_input.hpp"
#include "machine/sound/tone_timeline.hpp"
#include "machine/video/graphics.hpp"
#include "machine/video/text_output.hpp"
#include "support/headless_machine.hpp"
#include "support/scratch_directory.hpp"

namespace leaper::input {
namespace {

using namespace std::chrono_literals;
using testing::HeadlessMachine;

// One scripted input: a key or a run of typed characters.
using Input = std::variant<Key, std::string>;

// Schedules each input one millisecond after the one before, the first at lastMs + 1; returns the last time.
int scheduleInputs(platform::headless::HeadlessPlatform& p, const std::vector<Input>& inputs, int lastMs = 0) {
  // The counter is raised before it is used, so two inputs never share a time and arrive in list
  // order. A string counts as one input: its characters all arrive in the same millisecond.
  for (const Input& in : inputs) {
    const auto at = std::chrono::milliseconds(++lastMs);
    if (const Key* key = std::get_if<Key>(&in))
      p.scheduleKey(at, *key);
    else
      p.scheduleText(at, std::get<std::string>(in));
  }
  return lastMs;
}

// A graphics screen and a script of inputs.
class LineEditor : public ::testing::Test {
 protected:
  // Each test of this fixture starts on the graphics screen, whose rows are 40 characters wide;
  // padded has that width as its default.
  LineEditor() { video::setScreenMode(m, video::ScreenMode::Graphics); }

  // Carries on from the last time used, so several calls in one test form a single sequence and a
  // later script never overlaps an earlier one.
  void script(const std::vector<Input>& inputs) { lastMs_ = scheduleInputs(hm.platform, inputs, lastMs_); }
  // Gives each character its own millisecond. The key queue holds fifteen keystrokes, so a long
  // text arriving at one moment would lose its tail.
  void typeEachAlone(const std::string& text) {
    for (char c : text) script({std::string(1, c)});
  }
  // Takes the next time from the same counter as script, so that an event can be placed between
  // two scripted inputs.
  std::chrono::milliseconds nextMs() { return std::chrono::milliseconds(++lastMs_); }

  // Row r (from 1) of the screen read back.
  std::string row(int r) const {
    const std::string text = platform::run::screenText(m.display.state());
    const std::size_t width = static_cast<std::size_t>(video::textWidth(m));
    // The screen text has a newline after each row, so a row takes width + 1 characters: at width
    // 40, row 2 starts at offset 41.
    return text.substr(static_cast<std::size_t>(r - 1) * (width + 1), width);
  }
  // A row read back includes its trailing blanks, so the expected text is filled up with them. A
  // text longer than width would be cut.
  static std::string padded(std::string text, std::size_t width = 40) {
    text.resize(width, ' ');
    return text;
  }

  HeadlessMachine hm;
  // Refers into hm, so it has to be declared after it: members are initialized in the order of
  // their declaration.
  machine::Machine& m = hm.machine;

 private:
  int lastMs_ = 0;
};

TEST_F(LineEditor, EchoesPromptQuestionMarkAndLineThenEndsTheLine) {
  script({std::string("ANN"), Key::Enter});
  // With false as the third argument the editor adds a question mark and a blank after the prompt.
  EXPECT_EQ(inputLine(m, "NAME", false), "ANN");
  EXPECT_EQ(row(1), padded("NAME? ANN"));
  EXPECT_EQ(m.text.row, 2);
  EXPECT_EQ(m.text.column, 1);
}

TEST_F(LineEditor, NoQuestionMarkAndStayOnLine) {
  script({std::string("FROGGY"), Key::Enter});
  EXPECT_EQ(inputLine(m, "ENTER YOUR NAME PLEASE: ", true, true), "FROGGY");
  EXPECT_EQ(row(1), padded("ENTER YOUR NAME PLEASE: FROGGY"));
  EXPECT_EQ(m.text.row, 1);
  // The prompt takes 24 cells and the name 6, so the cursor rests in column 31. The last argument
  // keeps Enter from moving it to the next row.
  EXPECT_EQ(m.text.column, 31);
}

TEST_F(LineEditor, EditingKeys) {
  struct Case {
    const char* what;
    std::vector<Input> keys;
    std::string line;
  };
  // Two Lefts after "ABC" put the cursor on B. X then replaces B, while in insert mode XY pushes B
  // and C to the right. Enter pressed there still returns the whole "ABC", not just the part
  // before the cursor.
  const std::vector<Case> cases = {
      {"overwrite", {std::string("ABC"), Key::Left, Key::Left, std::string("X")}, "AXC"},
      {"insert", {std::string("ABC"), Key::Left, Key::Left, Key::Ins, std::string("XY")}, "AXYBC"},
      {"insert toggled off", {std::string("ABC"), Key::Left, Key::Left, Key::Ins, Key::Ins, std::string("X")}, "AXC"},
      {"backspace", {std::string("ABC"), Key::Backspace}, "AB"},
      {"backspace inside", {std::string("ABC"), Key::Left, Key::Backspace}, "AC"},
      {"backspace at the start", {Key::Backspace, std::string("A")}, "A"},
      {"del", {std::string("ABC"), Key::Left, Key::Left, Key::Left, Key::Del}, "BC"},
      {"del at the end", {std::string("ABC"), Key::Del}, "ABC"},
      {"ctrl-end", {std::string("ABCD"), Key::Left, Key::Left, Key::Left, Key::CtrlEnd}, "A"},
      {"esc", {std::string("ABC"), Key::Left, Key::Esc, std::string("D")}, "D"},
      {"end", {std::string("ABC"), Key::Left, Key::Left, Key::End, std::string("D")}, "ABCD"},
      {"right stops at the end", {std::string("A"), Key::Right, Key::Right, std::string("B")}, "AB"},
      {"left stops at the start", {std::string("A"), Key::Left, Key::Left, std::string("B")}, "B"},
      {"enter inside the line", {std::string("ABC"), Key::Left, Key::Left}, "ABC"},
      {"refused keys change nothing", {std::string("A"), Key::Up, Key::Home, Key::F1, std::string("B")}, "AB"},
      {"tab refused", {std::string("A"), Key::Tab, std::string("B")}, "AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own machine, so that neither the screen, the clock nor insert mode
    // carries over from the case before.
    HeadlessMachine fresh;
    video::setScreenMode(fresh.machine, video::ScreenMode::Graphics);
    scheduleInputs(fresh.platform, c.keys);
    // Comes long after the few milliseconds of the edits and the beeps of refused keys, so the
    // cases need not list their own Enter.
    fresh.platform.scheduleKey(std::chrono::seconds(5), Key::Enter);
    EXPECT_EQ(inputLine(fresh.machine, "", true), c.line);
    const std::string screen = platform::run::screenText(fresh.machine.display.state());
    // The screen has to agree with the returned line. The padding also checks that cells of
    // deleted characters were blanked.
    EXPECT_EQ(screen.substr(0, 40), padded(c.line));
  }
}

TEST_F(LineEditor, CursorBlockMarksTheNextCellAndGoesWithTheLine) {
  const testing::ScratchFolder scratch;
  const std::string overwriteDump = (scratch / "overwrite.vram").string();
  const std::string insertDump = (scratch / "insert.vram").string();
  script({std::string("AB")});
  // The cursor block is gone by the time inputLine returns, so the video memory has to be dumped
  // by events that fall due while the editor is waiting for keys.
  hm.platform.scheduleEvent(nextMs(), platform::run::ScriptEvent{.kind = platform::run::ScriptEvent::Kind::Vram, .path = overwriteDump});
  // Left moves the cursor onto the B in the second cell, and Ins changes the block to its insert
  // shape before the second dump.
  script({Key::Left, Key::Ins});
  hm.platform.scheduleEvent(nextMs(), platform::run::ScriptEvent{.kind = platform::run::ScriptEvent::Kind::Vram, .path = insertDump});
  script({Key::Enter});
  EXPECT_EQ(inputLine(m, "", true), "AB");

  auto load = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    video::VideoMemory vram{};
    in.read(reinterpret_cast<char*>(vram.data()), static_cast<std::streamsize>(vram.size()));
    // A short read would leave zeros in the rest of the array, which could pass for blank pixels.
    EXPECT_EQ(in.gcount(), static_cast<std::streamsize>(vram.size())) << path;
    return vram;
  };
  // After "AB" the block fills the blank third cell.
  const video::VideoMemory overwrite = load(overwriteDump);
  // The third cell covers x from 16 to 23. Its pixels are 0, and 0 XOR 3 gives 3 throughout the
  // block.
  for (int y = 0; y < 8; ++y)
    for (int x = 16; x < 24; ++x) ASSERT_EQ(video::pixelAt(overwrite, x, y), 3) << x << "," << y;
  // In insert mode over the B only the lower half is XORed: the upper half is the glyph as it is.
  video::VideoMemory plainB{};
  {
    // A second machine draws the B without any cursor, as the reference for the pixels under the
    // block.
    HeadlessMachine other;
    video::setScreenMode(other.machine, video::ScreenMode::Graphics);
    video::drawCharacterCell(other.machine, 1, 2, 'B');
    plainB = other.machine.display.state().vram;
  }
  const video::VideoMemory insert = load(insertDump);
  for (int y = 0; y < 8; ++y)
    for (int x = 8; x < 16; ++x) {
      // Rows 0 to 3 must match the plain glyph. In rows 4 to 7 the XOR swaps the colours: a pixel
      // of 3 becomes 0 and one of 0 becomes 3.
      const int expected = y < 4 ? video::pixelAt(plainB, x, y) : video::pixelAt(plainB, x, y) ^ 3;
      ASSERT_EQ(video::pixelAt(insert, x, y), expected) << x << "," << y;
    }
  // The third cell lost its block when the cursor moved.
  for (int x = 16; x < 24; ++x) ASSERT_EQ(video::pixelAt(insert, x, 0), 0);
  // Nothing of the block is left once the line is taken.
  EXPECT_EQ(row(1), padded("AB"));
}

TEST_F(LineEditor, RefusedKeyBeepsHighThenLow) {
  script({std::string("A"), Key::Up, Key::Enter});  // the Up arrives at 2 ms
  EXPECT_EQ(inputLine(m, "", true), "A");
  // About 0.0549 seconds. The second tone therefore ends near 0.1118 s, while the clock stops near
  // 0.0569 s.
  const double tick = 65536.0 / 1193180.0;
  // The 1000 Hz tone sounds for one tick; the 500 Hz one starts when it ends and lasts one more, so the
  // editor waited for the first to end before it took the next key.
  const double end = std::chrono::duration<double>(m.sound.timeline.lastEnd()).count();
  EXPECT_NEAR(end, 0.002 + 2.0 * tick, 1e-6);
  // The clock is one tick behind the end of the sound: the editor does not wait for the second
  // tone. The Enter due at 3 ms was already waiting and is taken at once.
  EXPECT_NEAR(std::chrono::duration<double>(hm.platform.clock()).count(), 0.002 + tick, 1e-6);
}

TEST_F(LineEditor, NoBeepWithoutARefusedKey) {
  script({std::string("AB"), Key::Left, Key::Del, Key::Enter});
  inputLine(m, "", true);
  // An end of zero means that no tone was ever put on the timeline.
  EXPECT_EQ(m.sound.timeline.lastEnd(), machine::Nanos{0});
}

TEST_F(LineEditor, FullLineTakes255CharactersAndRefusesTheNext) {
  // One character more than the line takes. The 256th must be refused with a beep and must not
  // appear in the line or on the screen.
  typeEachAlone(std::string(256, 'Q'));
  script({Key::Enter});
  const std::string line = inputLine(m, "", true);
  EXPECT_EQ(line, std::string(255, 'Q'));
  EXPECT_GT(m.sound.timeline.lastEnd(), machine::Nanos{0});
  // 255 characters from column 1 fill six rows and 15 cells of the seventh.
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(row(r), std::string(40, 'Q')) << r;
  EXPECT_EQ(row(7), padded(std::string(15, 'Q')));
  // The line ends on row 7, so Enter leaves the cursor on row 8.
  EXPECT_EQ(m.text.row, 8);
}

TEST_F(LineEditor, OverwriteInsideAFullLineIsAllowed) {
  typeEachAlone(std::string(255, 'Q'));
  // Left puts the cursor on the 255th character. Replacing it does not lengthen the line, so the
  // limit does not apply and no beep sounds.
  script({Key::Left, std::string("Z"), Key::Enter});
  EXPECT_EQ(inputLine(m, "", true), std::string(254, 'Q') + "Z");
  EXPECT_EQ(m.sound.timeline.lastEnd(), machine::Nanos{0});
}

TEST_F(LineEditor, LongLineOnTheLastRowWrapsAndScrolls) {
  video::locate(m, 23, 1);
  video::printText(m, "ABOVE");
  // Ten cells are left from column 31, enough for the digits. The A then needs a new row and
  // scrolls the screen by one: ABOVE goes from row 23 to 22, the digits from 24 to 23.
  video::locate(m, 24, 31);
  typeEachAlone("0123456789ABCDEFGHIJ");
  script({Key::Enter});
  EXPECT_EQ(inputLine(m, "", true, true), "0123456789ABCDEFGHIJ");
  EXPECT_EQ(row(22), padded("ABOVE"));
  EXPECT_EQ(row(23), std::string(30, ' ') + "0123456789");
  EXPECT_EQ(row(24), padded("ABCDEFGHIJ"));
}

TEST_F(LineEditor, InsertAcrossTheRowEndShiftsIntoTheNextRow) {
  // Columns 38 to 40 hold exactly "ABC". Inserting X and Y at the front pushes B and C over the
  // row end into the first two cells of row 6.
  video::locate(m, 5, 38);
  script({std::string("ABC"), Key::Left, Key::Left, Key::Left, Key::Ins, std::string("XY"), Key::Enter});
  EXPECT_EQ(inputLine(m, "", true, true), "XYABC");
  EXPECT_EQ(row(5).substr(37), "XYA");
  EXPECT_EQ(row(6), padded("BC"));
}

TEST_F(LineEditor, CtrlBreakPrintsBreakOnANewLineAndEndsTheProgram) {
  script({std::string("AB"), Key::CtrlBreak});
  try {
    inputLine(m, "NAME", false);
    // Reached if inputLine returns normally; ending the program is expected to arrive here as a
    // ProgramEnd exception.
    FAIL() << "the program did not end";
  } catch (const machine::ProgramEnd& end) {
    EXPECT_EQ(end.how, machine::ExitStatus::OwnExit);
  }
}

// The end of the program restores the text mode and so clears the screen; this platform keeps every screen the
// program showed at a call into the platform, so that what was shown just before the end can be checked.
class ScreenWatchingPlatform final : public machine::Host {
 public:
  // Must be declared before inner, which is constructed with a reference to these devices.
  machine::Devices devices;
  platform::files::PosixFileSystem fileSystem;
  platform::headless::HeadlessPlatform inner{devices};
  std::vector<std::string> seen;

  // The comma runs look first and then returns the inner result, so the screen is recorded as it
  // stood when the call came in.
  machine::Nanos now() override { return look(), inner.now(); }
  void waitUntil(machine::Nanos deadline) override { look(), inner.waitUntil(deadline); }
  void waitForKey() override { look(), inner.waitForKey(); }
  void poll() override { look(), inner.poll(); }
  machine::TimeOfDay timeOfDay() override { return look(), inner.timeOfDay(); }
  machine::StickSample sampleStick() override { return look(), inner.sampleStick(); }
  machine::StartupDisplay startupDisplay() override { return inner.startupDisplay(); }
  void finish() override { look(), inner.finish(); }

 private:
  // Stores a screen only when it differs from the last one stored, so repeated calls with nothing
  // drawn in between add no entries.
  void look() {
    std::string text = platform::run::screenText(devices.display.state());
    if (seen.empty() || seen.back() != text) seen.push_back(std::move(text));
  }
};

TEST(LineEditorBreak, BreakIsPrintedAtTheStartOfANewLineBeforeTheEnd) {
  ScreenWatchingPlatform watcher;
  // The machine and the inner platform share the watcher's devices, so look sees the same display
  // the editor draws on.
  machine::Machine m(watcher, watcher.devices, watcher.fileSystem);
  video::setScreenMode(m, video::ScreenMode::Graphics);
  watcher.inner.scheduleText(1ms, "AB");
  watcher.inner.scheduleKey(2ms, Key::CtrlBreak);
  EXPECT_THROW(inputLine(m, "NAME", false), machine::ProgramEnd);
  // Two full rows, each with its newline: 8 characters and 32 blanks, then 7 characters and 33
  // blanks.
  const std::string expected = "NAME? AB" + std::string(32, ' ') + "\n*Break*" + std::string(33, ' ') + "\n";
  // Searches all the recorded screens, since the last one may already be the cleared screen.
  const bool shown = std::any_of(watcher.seen.begin(), watcher.seen.end(),
                                 [&](const std::string& text) { return text.starts_with(expected); });
  EXPECT_TRUE(shown);
}

TEST(LineEditorTextMode, EchoesIntoTheCharacterScreen) {
  HeadlessMachine hm;
  // No screen mode is set, so the machine stays in the text mode it starts in. The \r typed at the
  // end acts as Enter.
  hm.platform.scheduleText(1ms, "HELLO\r");
  EXPECT_EQ(inputLine(hm.machine, "", true), "HELLO");
  EXPECT_EQ(platform::run::screenText(hm.machine.display.state()).substr(0, 6), "HELLO ");
}

TEST_F(LineEditor, NumberAskedAgainUntilItReads) {
  // "12x" is rejected as a whole and not read as 12, whereas the blanks around 3 are accepted.
  script({std::string("12x\r"), std::string("abc\r"), std::string(" 3 \r")});
  EXPECT_EQ(inputNumber(m, "", false), 3.0);
  EXPECT_EQ(row(1), padded("? 12x"));
  EXPECT_EQ(row(2), padded("?Redo from start"));
  EXPECT_EQ(row(3), padded("? abc"));
  EXPECT_EQ(row(4), padded("?Redo from start"));
  // The first blank belongs to the question mark, the second was typed.
  EXPECT_EQ(row(5), padded("?  3"));
  EXPECT_EQ(m.text.row, 6);
}

TEST_F(LineEditor, NumberPromptAfterAQuestionPrintedBefore) {
  // The question is printed by the caller and the prompt is empty, so a retry cannot repeat it:
  // row 3 shows the bare 250.
  video::printText(m, "Enter Speed (1-500)  [ 100]: ");
  script({std::string("x\r"), std::string("250\r")});
  EXPECT_EQ(inputNumber(m, "", true), 250.0);
  EXPECT_EQ(row(1), padded("Enter Speed (1-500)  [ 100]: x"));
  EXPECT_EQ(row(2), padded("?Redo from start"));
  EXPECT_EQ(row(3), padded("250"));
}

TEST_F(LineEditor, EmptyNumberLineIsZero) {
  script({Key::Enter});
  EXPECT_EQ(inputNumber(m, "", true), 0.0);
  // Row 2 shows that the empty line was accepted at the first try, without a Redo message.
  EXPECT_EQ(m.text.row, 2);
}

TEST_F(LineEditor, NumberWithExponentsAndSingleRounding) {
  // D marks an exponent just as E does: 1.5 times 10 to the power 2 is 150.
  script({std::string("1.5D2\r")});
  EXPECT_EQ(inputNumber(m, "", true), 150.0);
  script({std::string("0.1\r")});
  // The value is rounded to single precision and widened again, giving about 0.1000000015 and not
  // the double 0.1.
  EXPECT_EQ(inputNumber(m, "", true), static_cast<double>(0.1F));
}

TEST_F(LineEditor, OverflowIsReportedThenAskedAgain) {
  // 1E39 is well formed but exceeds the largest single, about 3.4E38. It gets the Overflow message
  // and then the usual request, and no RunError leaves inputNumber.
  script({std::string("1E39\r"), std::string("4\r")});
  EXPECT_EQ(inputNumber(m, "", true), 4.0);
  EXPECT_EQ(row(1), padded("1E39"));
  EXPECT_EQ(row(2), padded("Overflow"));
  EXPECT_EQ(row(3), padded("?Redo from start"));
  EXPECT_EQ(row(4), padded("4"));
}

}  // namespace
}  // namespace leaper::input
