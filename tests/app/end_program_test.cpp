// The end of every run: files finished, the display switch undone and the start-up text mode back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>
#include <string>

#include "app/display_check.hpp"
#include "scores/failing_file_system.hpp"
#include "machine/files/file_items.hpp"
#include "machine/files/file_system.hpp"
#include "machine/files/run_error.hpp"
#include "machine/input/key_codes.hpp"
#include "machine/input/line_editor.hpp"
#include "machine/program_end.hpp"
#include "machine/video/video_memory.hpp"
#include "support/scratch_directory.hpp"
#include "support/headless_machine.hpp"
#include "support/screen_text.hpp"

namespace leaper::app {
namespace {

using testing::HeadlessMachine;
using namespace std::chrono_literals;

// Ends real machines on a headless platform in different ways and checks what is left behind: the
// screen, the cursor, the equipment byte and the files. The end of a run arrives as a thrown
// ProgramEnd, which endOf turns into the status that tests compare. What was on view just before
// the end is gone afterwards, so HoldingHost copies the rows at the moment the machine asks for a
// hold. The file tests write without closing, which leaves the finishing to the end itself.
machine::ExitStatus endOf(machine::Machine& m, machine::ExitStatus how) {
  try {
    m.endProgram(how);
  } catch (const machine::ProgramEnd& end) {
    return end.how;
  }
}

TEST(EndProgram, UndoesTheDisplaySwitchAndReturnsToAnEmptyTextScreen) {
  platform::headless::HeadlessOptions options;
  options.display = machine::StartupDisplay::Mono;
  HeadlessMachine hm(options);
  machine::Machine& m = hm.machine;
  // Read before checkDisplay, which changes it. The ASSERT_NE below makes sure it did change,
  // since otherwise the final comparison would prove nothing.
  const std::uint8_t atStart = hm.machine.equipmentByte;
  ASSERT_TRUE(checkDisplay(m));
  ASSERT_NE(hm.machine.equipmentByte, atStart);
  // Graphics mode, the key line and a printed word give the end something to undo.
  video::setScreenMode(m, video::ScreenMode::Graphics);
  video::setKeyLine(m, true);
  video::printText(m, "SCORE", video::LineEnding::LineEnd);

  EXPECT_EQ(endOf(m, machine::ExitStatus::OwnExit), machine::ExitStatus::OwnExit);
  EXPECT_EQ(hm.machine.equipmentByte, atStart);
  EXPECT_FALSE(m.text.keyLineVisible);
  EXPECT_EQ(m.display.state().mode, video::ScreenMode::Text);
  EXPECT_EQ(m.display.state().textWidth, 80);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(testing::screenRow(m, row), "") << row;
}

TEST(EndProgram, BringsBackTheCursorTheDisplaySwitchHid) {
  platform::headless::HeadlessOptions options;
  options.display = machine::StartupDisplay::Mono;
  HeadlessMachine hm(options);
  machine::Machine& m = hm.machine;
  // A copy, not a reference, because the check and the end both change m.text.
  const video::TextState atStart = m.text;
  ASSERT_TRUE(checkDisplay(m));
  ASSERT_FALSE(m.text.cursorVisible);

  endOf(m, machine::ExitStatus::OwnExit);
  EXPECT_TRUE(m.text.cursorVisible);
  EXPECT_EQ(m.text.cursorStart, atStart.cursorStart);
  EXPECT_EQ(m.text.cursorStop, atStart.cursorStop);
  video::Frame frame;
  // m.text is the machine's own record; the copied frame shows that the cursor also came back on
  // the display, at row 1, column 1.
  m.display.copyTo(frame);
  EXPECT_TRUE(frame.cursorVisible);
  EXPECT_EQ(frame.cursorRow, 1);
  EXPECT_EQ(frame.cursorColumn, 1);
}

// A host that keeps what the screen showed when the program asked for it to be held, and otherwise is the
// headless platform.
struct HoldingHost final : machine::Host {
  // Both members refer to the same devices, so the rows read in holdScreen are those the machine
  // draws on. The devices must outlive this host.
  explicit HoldingHost(machine::Devices& d) : inner(d), devices(d) {}
  machine::Nanos now() override { return inner.now(); }
  void waitUntil(machine::Nanos deadline) override { inner.waitUntil(deadline); }
  void waitForKey() override { inner.waitForKey(); }
  void poll() override { inner.poll(); }
  machine::TimeOfDay timeOfDay() override { return inner.timeOfDay(); }
  machine::StickSample sampleStick() override { return inner.sampleStick(); }
  machine::StartupDisplay startupDisplay() override { return inner.startupDisplay(); }
  // Copies the rows at once, because the end empties the screen afterwards. It returns without
  // waiting, so the test is not slowed by the hold.
  void holdScreen(machine::Nanos atMost) override {
    held = atMost;
    heldRows = testing::screenRows(devices.display.state());
  }
  void finish() override { inner.finish(); }

  platform::headless::HeadlessPlatform inner;
  machine::Devices& devices;
  // Stays empty until a hold is asked for, which tells a run without a hold from one with a hold
  // of zero length.
  std::optional<machine::Nanos> held;
  std::vector<std::string> heldRows;
};

// Searching backwards from position 0 can match only at the start of a row, so "*Break*" must
// stand at the left edge, while text after it is allowed.
bool showsLine(const std::vector<std::string>& rows, const std::string& line) {
  return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) { return row.rfind(line, 0) == 0; });
}

TEST(EndProgram, TheFatalReportAndBreakAreHeldOnViewAndAPlainEndIsNot) {
  struct Case {
    const char* name;
    std::function<void(machine::Machine&, HoldingHost&)> end;
    // Empty when the run must end without a hold.
    std::optional<std::string> heldLine;
  };
  const Case cases[] = {
      {"a run error", [](machine::Machine& m, HoldingHost&) { m.reportFatal(files::RunError(files::ErrorCode::FileNotFound, files::RaisePlace::FileOpenInputFailed)); },
       "File not found in line 129"},
      {"Ctrl-Break at a prompt",
       [](machine::Machine& m, HoldingHost& host) {
         // Scheduled before inputLine, which would otherwise have no key to read.
         host.inner.scheduleKey(0ms, input::Key::CtrlBreak);
         input::inputLine(m, "NAME", true, false);
       },
       "*Break*"},
      {"the program's own end", [](machine::Machine& m, HoldingHost&) { m.endProgram(machine::ExitStatus::OwnExit); },
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared ahead of the host, which keeps a reference to the devices and so must be destroyed
    // first.
    machine::Devices devices;
    platform::files::PosixFileSystem fileSystem;
    HoldingHost host(devices);
    machine::Machine m(host, devices, fileSystem);
    video::setScreenMode(m, video::ScreenMode::Graphics);
    EXPECT_THROW(c.end(m, host), machine::ProgramEnd);
    // An assertion that stops the test, because the lines below read the value of held.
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
  HeadlessMachine hm;
  machine::Machine& m = hm.machine;
};

TEST_F(EndProgramFiles, AFileOpenForWritingGetsItsEndByteAndLastBlock) {
  // No close follows in this test, so the end byte and the last block can come only from
  // endProgram.
  files::openFile(m, 1, "leaper.SCO", files::FileMode::Output);
  files::writeNumberLine(m, 1, 250);
  EXPECT_EQ(endOf(m, machine::ExitStatus::OwnExit), machine::ExitStatus::OwnExit);
  const std::string bytes = testing::fileBytes("leaper.SCO");
  // The short line still makes a file of one whole block.
  ASSERT_EQ(bytes.size(), files::kFileBlockSize);
  // Eight bytes: a space, three digits, a space, CR, LF and the end byte 0x1A.
  EXPECT_EQ(bytes.substr(0, 8), std::string(" 250 \r\n\x1a"));
}

TEST_F(EndProgramFiles, AFileThatCannotBeFinishedEndsTheRunAsAFailure) {
  // The write error has to surface in endProgram: an error thrown while opening the file or adding
  // the line would fail the test before the end is reached.
  testing::FailingFileSystem failing(testing::FailingFileSystem::Call::Write, files::FileFailure::NoSpace);
  // The fixture's own machine does not use the failing file system, so a second one is built on
  // it.
  HeadlessMachine withFailing(failing);
  machine::Machine& fm = withFailing.machine;
  files::openFile(fm, 1, "leaper.SCO", files::FileMode::Output);
  files::writeNumberLine(fm, 1, 250);
  // OwnExit is asked for, but the failed write turns the status into Fatal.
  EXPECT_EQ(endOf(fm, machine::ExitStatus::OwnExit), machine::ExitStatus::Fatal);
  // The rest of the end is done all the same.
  EXPECT_EQ(fm.display.state().mode, video::ScreenMode::Text);
}

}  // namespace
}  // namespace leaper::app
