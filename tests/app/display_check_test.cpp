// The start-up display check: silent on a colour display, a switch on a monochrome one, the end without one.
#include "app/display_check.hpp"

#include <gtest/gtest.h>

#include "machine/input/key_codes.hpp"
#include "machine/input/key_reads.hpp"
#include "support/headless_machine.hpp"
#include "support/screen_text.hpp"

namespace leaper::app {
namespace {

using machine::StartupDisplay;
using testing::HeadlessMachine;
using testing::screenRow;
using namespace std::chrono_literals;

// Runs the start-up check on headless machines whose platform reports a chosen display, then reads
// the effect back from the screen rows, the equipment byte, the cursor fields and the platform
// clock. Each test builds its own machine, and keys are scheduled ahead of the call that reads
// them.
HeadlessMachine onDisplay(StartupDisplay display) {
  platform::headless::HeadlessOptions options;
  options.display = display;
  return HeadlessMachine(options);
}

TEST(CheckDisplay, ColourDisplayPassesWithoutOutput) {
  auto hm = onDisplay(StartupDisplay::Colour);
  video::printText(hm.machine, "BEFORE");
  // Taken with text on the screen, because a blank screen would compare equal even if the check
  // had cleared it.
  const auto before = testing::screenRows(hm.machine);
  EXPECT_TRUE(checkDisplay(hm.machine));
  EXPECT_EQ(testing::screenRows(hm.machine), before);
  // Six letters from column 1 leave the cursor at column 7, so the check has not moved it.
  EXPECT_EQ(hm.machine.text.column, 7);
  EXPECT_EQ(hm.machine.equipmentByte, 0x20);
  EXPECT_FALSE(hm.machine.text.keyLineVisible);
}

TEST(CheckDisplay, MonochromeWithAColourDisplaySwitchesOver) {
  auto hm = onDisplay(StartupDisplay::Mono);
  EXPECT_TRUE(checkDisplay(hm.machine));
  EXPECT_EQ(screenRow(hm.machine, 14), "    Compiled LEAPER");
  EXPECT_EQ(screenRow(hm.machine, 15), "    Switching to Color/Graphics Adaptor ...");
  EXPECT_EQ(hm.machine.equipmentByte, 0x10);
  EXPECT_FALSE(hm.machine.text.cursorVisible);
  EXPECT_EQ(hm.machine.text.cursorStart, 7);
  EXPECT_EQ(hm.machine.text.cursorStop, 7);
}

TEST(CheckDisplay, MonochromeAloneShowsTheMessagesAndEndsAfterAKey) {
  auto hm = onDisplay(StartupDisplay::MonoOnly);
  hm.platform.scheduleText(500ms, "x");
  EXPECT_FALSE(checkDisplay(hm.machine));
  EXPECT_EQ(screenRow(hm.machine, 14), "    Compiled LEAPER");
  EXPECT_EQ(screenRow(hm.machine, 15), "    Color/graphics adaptor not available");
  EXPECT_EQ(screenRow(hm.machine, 16), "    Press any key to return to DOS");
  // The clock stands exactly at the key's arrival, so the check waited for the key and added no
  // delay.
  EXPECT_EQ(hm.platform.clock(), 500ms);
}

TEST(CheckDisplay, FunctionKeysArriveAsExtendedKeysAfterwards) {
  auto hm = onDisplay(StartupDisplay::Colour);
  // F1 gets a text first, so the reads below show that it no longer applies after the check.
  video::setFunctionKey(hm.machine, 1, "LIST");
  ASSERT_TRUE(checkDisplay(hm.machine));
  hm.platform.scheduleKey(0ms, input::Key::F1);
  hm.platform.scheduleKey(0ms, input::Key::F10);
  // The explicit length keeps the leading zero byte; built from the bare literal, the string would
  // be empty.
  EXPECT_EQ(input::readKey(hm.machine), std::string("\0;", 2));
  EXPECT_EQ(input::readKey(hm.machine), std::string("\0D", 2));
}

}  // namespace
}  // namespace leaper::app
