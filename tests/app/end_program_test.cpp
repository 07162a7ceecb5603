// The end of every run: files finished, the display switch undone and the start-up text mode back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>
#include <string>

#include "app/display_check.hpp"
#include "scores/failing_file_system.hpp"
#include "screen/files/file_items.hpp"
#include "screen/files/file_system.hpp"
#include "screen/files/run_error.hpp"
#include "screen/input/key_codes.hpp"
#include "screen/input/line_editor.hpp"
#include "screen/program_end.hpp"
#include "screen/video/video_memory.hpp"
#include "support/scratch_directory.hpp"
#include "support/headless_machine.hpp"
#include "support/screen_text.hpp"

namespace leaper::app {
namespace {

using testing::HeadlessMachine;
using namespace std::chrono_literals;

// Gives the status the run really ended with, which may differ from the one asked for: a file that
// cannot be finished turns OwnExit into Fatal.
screen::ExitStatus endOf(screen::Machine& m, screen::ExitStatus how) {
  try {
    m.endProgram(how);
  } catch (const screen::ProgramEnd& end) {
    return end.how;
  }
}

TEST(EndProgram, UndoesTheDisplaySwitchAndReturnsToAnEmptyTextScreen) {
  platform::headless::HeadlessOptions options;
  options.display = screen::StartupDisplay::Mono;
  HeadlessMachine hm(options);
  screen::Machine& m = hm.machine;
  const std::uint8_t atStart = hm.machine.equipmentByte;
  ASSERT_TRUE(checkDisplay(m));
  // Without a real change here, the later comparison with atStart would pass even if nothing were
  // undone.
  ASSERT_NE(hm.machine.equipmentByte, atStart);
  // Graphics mode, the key line and a printed text each leave something that the end has to take
  // back, and each has its own expectation below.
  screen::setScreenMode(m, screen::ScreenMode::Graphics);
  screen::setKeyLine(m, true);
  screen::printText(m, "SCORE", screen::LineEnding::LineEnd);

  EXPECT_EQ(endOf(m, screen::ExitStatus::OwnExit), screen::ExitStatus::OwnExit);
  EXPECT_EQ(hm.machine.equipmentByte, atStart);
  EXPECT_FALSE(m.text.keyLineVisible);
  EXPECT_EQ(m.display.state().mode, screen::ScreenMode::Text);
  EXPECT_EQ(m.display.state().textWidth, 80);
  // Row 25 is included because the key labels were drawn there, outside the rows that scroll.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(testing::screenRow(m, row), "") << row;
}

TEST(EndProgram, BringsBackTheCursorTheDisplaySwitchHid) {
  platform::headless::HeadlessOptions options;
  options.display = screen::StartupDisplay::Mono;
  HeadlessMachine hm(options);
  screen::Machine& m = hm.machine;
  // A copy, not a reference, so it keeps the starting cursor shape while m.text changes.
  const screen::TextState atStart = m.text;
  ASSERT_TRUE(checkDisplay(m));
  ASSERT_FALSE(m.text.cursorVisible);

  endOf(m, screen::ExitStatus::OwnExit);
  EXPECT_TRUE(m.text.cursorVisible);
  EXPECT_EQ(m.text.cursorStart, atStart.cursorStart);
  EXPECT_EQ(m.text.cursorStop, atStart.cursorStop);
  screen::Frame frame;
  // The frame has its own cursor fields, filled by syncTextCursor and hidden in graphics mode, so
  // a correct m.text alone does not prove that the window shows the cursor.
  m.display.copyTo(frame);
  EXPECT_TRUE(frame.cursorVisible);
  EXPECT_EQ(frame.cursorRow, 1);
  EXPECT_EQ(frame.cursorColumn, 1);
}

// A host that keeps what the screen showed when the program asked for it to be held, and otherwise is the
// headless platform.
struct HoldingHost final : screen::Host {
  explicit HoldingHost(screen::Devices& d) : inner(d), devices(d) {}
  screen::Nanos now() override { return inner.now(); }
  void waitUntil(screen::Nanos deadline) override { inner.waitUntil(deadline); }
  void waitForKey() override { inner.waitForKey(); }
  void poll() override { inner.poll(); }
  screen::TimeOfDay timeOfDay() override { return inner.timeOfDay(); }
  screen::StickSample sampleStick() override { return inner.sampleStick(); }
  screen::StartupDisplay startupDisplay() override { return inner.startupDisplay(); }
  // Returns at once instead of waiting, and copies the rows during the call, since the screen is
  // empty again by the time the run has ended. If it is never called, held stays empty, which is
  // how a plain end is recognised.
  void holdScreen(screen::Nanos atMost) override {
    held = atMost;
    heldRows = testing::screenRows(devices.display.state());
  }
  void finish() override { inner.finish(); }

  platform::headless::HeadlessPlatform inner;
  screen::Devices& devices;
  std::optional<screen::Nanos> held;
  std::vector<std::string> heldRows;
};

// True if a row begins with the line: rfind from position 0 can match only at the start, so text
// after it in the row does not matter.
bool showsLine(const std::vector<std::string>& rows, const std::string& line) {
  return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) { return row.rfind(line, 0) == 0; });
}

TEST(EndProgram, TheFatalReportAndBreakAreHeldOnViewAndAPlainEndIsNot) {
  struct Case {
    const char* name;
    // The host is passed too, because the Ctrl-Break case has to schedule its key on the inner
    // platform.
    std::function<void(screen::Machine&, HoldingHost&)> end;
    std::optional<std::string> heldLine;
  };
  const Case cases[] = {
      {"a run error", [](screen::Machine& m, HoldingHost&) { m.reportFatal(screen::RunError(screen::ErrorCode::FileNotFound, screen::RaisePlace::FileOpenInputFailed)); },
       "File not found in line 129"},
      {"Ctrl-Break at a prompt",
       [](screen::Machine& m, HoldingHost& host) {
         // Scheduled before the prompt opens, as inputLine does not come back to the test until it
         // has its input.
         host.inner.scheduleKey(0ms, screen::Key::CtrlBreak);
         screen::inputLine(m, "NAME", true, false);
       },
       "*Break*"},
      {"the program's own end", [](screen::Machine& m, HoldingHost&) { m.endProgram(screen::ExitStatus::OwnExit); },
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The machine is given references to the three objects above it, so they are declared first
    // and destroyed after it.
    screen::Devices devices;
    platform::PosixFileSystem fileSystem;
    HoldingHost host(devices);
    screen::Machine m(host, devices, fileSystem);
    screen::setScreenMode(m, screen::ScreenMode::Graphics);
    EXPECT_THROW(c.end(m, host), screen::ProgramEnd);
    // Checks that a hold took place exactly when one is expected, which also makes it valid to
    // read the held time below.
    ASSERT_EQ(host.held.has_value(), c.heldLine.has_value());
    if (!c.heldLine) continue;
    EXPECT_GT(*host.held, 0ms);
    EXPECT_TRUE(showsLine(host.heldRows, *c.heldLine));
    // The text screen the run ends on is empty, as before.
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(testing::screenRow(m, row), "") << row;
  }
}

class EndProgramFiles : public testing::ScratchDirectory {
 protected:
  // The scratch directory is the base class, so it is constructed before this machine and outlives
  // it. The reference m needs hm to be declared first.
  HeadlessMachine hm;
  screen::Machine& m = hm.machine;
};

TEST_F(EndProgramFiles, AFileOpenForWritingGetsItsEndByteAndLastBlock) {
  screen::openFile(m, 1, "leaper.SCO", screen::FileMode::Output);
  screen::writeNumberLine(m, 1, 250);
  EXPECT_EQ(endOf(m, screen::ExitStatus::OwnExit), screen::ExitStatus::OwnExit);
  const std::string bytes = testing::fileBytes("leaper.SCO");
  // The number line takes 7 bytes and the end byte makes 8, yet the file is a whole block long.
  // The size is asserted first so that the substr below has its bytes.
  ASSERT_EQ(bytes.size(), screen::kFileBlockSize);
  EXPECT_EQ(bytes.substr(0, 8), std::string(" 250 \r\n\x1a"));
}

TEST_F(EndProgramFiles, AFileThatCannotBeFinishedEndsTheRunAsAFailure) {
  // Declared before the machine that uses it, and so destroyed after it. The fixture's own machine
  // plays no part in this test.
  testing::FailingFileSystem failing(testing::FailingFileSystem::Call::Write, screen::FileFailure::NoSpace);
  HeadlessMachine withFailing(failing);
  screen::Machine& fm = withFailing.machine;
  screen::openFile(fm, 1, "leaper.SCO", screen::FileMode::Output);
  // The line must be accepted here without an error, so that the failing write first comes up when
  // the end of the program finishes the file.
  screen::writeNumberLine(fm, 1, 250);
  EXPECT_EQ(endOf(fm, screen::ExitStatus::OwnExit), screen::ExitStatus::Fatal);
  // The rest of the end is done all the same.
  EXPECT_EQ(fm.display.state().mode, screen::ScreenMode::Text);
}

}  // namespace
}  // namespace leaper::app
