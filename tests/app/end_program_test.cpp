// The end of every run: files finished, the display switch undone and the start-up text mode back.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "app/display_check.hpp"
#include "scores/failing_file_system.hpp"
#include "support/scratch_directory.hpp"
#include "support/headless_machine.hpp"
#include "support/screen_text.hpp"

namespace leaper::app {
namespace {

using testing::HeadlessMachine;

screen::ExitStatus endOf(screen::Machine& m, screen::ExitStatus how) {
  try {
    m.endProgram(how);
  } catch (const screen::ProgramEnd& end) {
    return end.how;
  }
}

TEST(EndProgram, UndoesTheDisplaySwitchAndReturnsToAnEmptyTextScreen) {
  platform::HeadlessOptions options;
  options.display = screen::StartupDisplay::Mono;
  HeadlessMachine hm(options);
  screen::Machine& m = hm.machine;
  const std::uint8_t atStart = hm.machine.equipmentByte;
  ASSERT_TRUE(checkDisplay(m));
  ASSERT_NE(hm.machine.equipmentByte, atStart);
  screen::setScreenMode(m, screen::ScreenMode::Graphics);
  screen::setKeyLine(m, true);
  screen::printText(m, "SCORE", screen::LineEnding::LineEnd);

  EXPECT_EQ(endOf(m, screen::ExitStatus::OwnExit), screen::ExitStatus::OwnExit);
  EXPECT_EQ(hm.machine.equipmentByte, atStart);
  EXPECT_FALSE(m.text.keyLineVisible);
  EXPECT_EQ(m.display.state().mode, screen::ScreenMode::Text);
  EXPECT_EQ(m.display.state().textWidth, 80);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(testing::screenRow(m, row), "") << row;
}

TEST(EndProgram, BringsBackTheCursorTheDisplaySwitchHid) {
  platform::HeadlessOptions options;
  options.display = screen::StartupDisplay::Mono;
  HeadlessMachine hm(options);
  screen::Machine& m = hm.machine;
  const screen::TextState atStart = m.text;
  ASSERT_TRUE(checkDisplay(m));
  ASSERT_FALSE(m.text.cursorVisible);

  endOf(m, screen::ExitStatus::OwnExit);
  EXPECT_TRUE(m.text.cursorVisible);
  EXPECT_EQ(m.text.cursorStart, atStart.cursorStart);
  EXPECT_EQ(m.text.cursorStop, atStart.cursorStop);
  screen::Frame frame;
  m.display.copyTo(frame);
  EXPECT_TRUE(frame.cursorVisible);
  EXPECT_EQ(frame.cursorRow, 1);
  EXPECT_EQ(frame.cursorColumn, 1);
}

class EndProgramFiles : public testing::ScratchDirectory {
 protected:
  HeadlessMachine hm;
  screen::Machine& m = hm.machine;
};

TEST_F(EndProgramFiles, AFileOpenForWritingGetsItsEndByteAndLastBlock) {
  screen::openFile(m, 1, "leaper.SCO", screen::FileMode::Output);
  screen::writeNumberLine(m, 1, 250);
  EXPECT_EQ(endOf(m, screen::ExitStatus::OwnExit), screen::ExitStatus::OwnExit);
  const std::string bytes = testing::fileBytes("leaper.SCO");
  ASSERT_EQ(bytes.size(), screen::kFileBlockSize);
  EXPECT_EQ(bytes.substr(0, 8), std::string(" 250 \r\n\x1a"));
}

TEST_F(EndProgramFiles, AFileThatCannotBeFinishedEndsTheRunAsAFailure) {
  testing::FailingFileSystem failing(testing::FailingFileSystem::Call::Write, ENOSPC);
  m.files.useFileSystem(failing);
  screen::openFile(m, 1, "leaper.SCO", screen::FileMode::Output);
  screen::writeNumberLine(m, 1, 250);
  EXPECT_EQ(endOf(m, screen::ExitStatus::OwnExit), screen::ExitStatus::Fatal);
  // The rest of the end is done all the same.
  EXPECT_EQ(m.display.state().mode, screen::ScreenMode::Text);
}

}  // namespace
}  // namespace leaper::app
