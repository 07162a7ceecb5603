// The control prompt, the instruction screen and the settings prompts, driven by scripted keys.
#include "frontend/front_end.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_fixture.hpp"
#include "support/headless_machine.hpp"
#include "support/screen_text.hpp"

namespace leaper::frontend {
namespace {

using input::Key;
using testing::HeadlessMachine;
using testing::screenRow;
using namespace std::chrono_literals;

// The rule works on character codes, not on letters: a backtick, code 96, becomes 64, the at sign,
// and 0xFF, 255, becomes 223, while Y at 89 stays. Only the first character of the key counts, so
// "nx" gives "N" and an extended key gives its lone NUL.
TEST(ToUpperKey, LowersEveryCodeAbove95By32) {
  struct Case {
    std::string in, out;
  };
  // The extended key needs its length spelled out, since a plain literal would end at the NUL and
  // become an empty string.
  const std::vector<Case> cases{{"a", "A"}, {"z", "Z"}, {"Y", "Y"}, {"`", "@"}, {"\xFF", "\xDF"},
                                {"5", "5"}, {std::string("\0H", 2), std::string(1, '\0')}, {"nx", "N"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(toUpperKey(c.in), c.out);
  }
}

TEST(ChooseControls, SeedsFromMinutesAndSecondsAndTakesOnlyJOrK) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::vector<Key> extended;
    bool joystick;
  };
  const std::vector<Case> cases{
      {"k", {"k"}, {}, false},
      {"K", {"K"}, {}, false},
      {"j", {"j"}, {}, true},
      {"ignored keys first", {"x", "1", "\r", "J"}, {Key::Up, Key::F10, Key::Esc}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::headless::HeadlessOptions options;
    options.clockAtZero = {12, 34, 56, 0};
    HeadlessMachine hm(options);
    // Extended keys come 10 ms before the text, so in the last case the prompt has to pass over
    // them before it sees a character.
    for (auto k : c.extended) hm.platform.scheduleKey(10ms, k);
    for (const auto& k : c.keys) hm.platform.scheduleText(20ms, k);
    game::GameState g;
    chooseControls(hm.machine, g);
    EXPECT_EQ(g.joystickMode, c.joystick);
    // 34 minutes and 56 seconds are joined as decimal digits, 34 * 100 + 56 = 3456, not counted as
    // seconds, which would give 2096. The hour does not enter.
    EXPECT_EQ(hm.machine.random.seed, (3456U << 8) | 5U);
    EXPECT_EQ(hm.machine.display.state().mode, video::ScreenMode::Graphics);
    EXPECT_EQ(screenRow(hm.machine, 11), "PRESS THE 'K' KEY");
    // The cursor rests behind the prompt on the same row, not at the start of the next one.
    EXPECT_EQ(hm.machine.text.row, 11);
    EXPECT_EQ(hm.machine.text.column, 27);
  }
}

// The host learns the control when the prompt takes it, and not from the keys the prompt ignores.
TEST(ChooseControls, TellsTheHostTheControlWhenItIsTaken) {
  struct Case {
    const char* key;
    const char* told;
  };
  for (const Case& c : {Case{"k", "controlChosen: keyboard"}, Case{"J", "controlChosen: joystick"}}) {
    SCOPED_TRACE(c.key);
    game::testing::GameFixture f;
    std::vector<std::pair<std::string, machine::Nanos>> told;
    f.watched.onCall = [&told](std::string_view call, machine::Nanos t) {
      if (call.starts_with("controlChosen")) told.emplace_back(call, t);
    };
    // Neither character is an answer: a choice told at 10 ms, or a second entry in the list, would
    // fail the comparison below.
    f.headless.scheduleText(10ms, "x1");
    f.headless.scheduleText(30ms, c.key);
    chooseControls(f.m, f.g);
    // The vector is declared after the fixture and so destroyed before it; the callback holds a
    // reference to it and must be gone by then.
    f.watched.onCall = nullptr;
    EXPECT_EQ(told, (std::vector<std::pair<std::string, machine::Nanos>>{{c.told, 30ms}}));
  }
}

TEST(ShowInstructions, PrintsTheInstructionRowsAndLeavesTheCursorOnRow12) {
  HeadlessMachine hm;
  hm.platform.scheduleText(0ms, "k");
  game::GameState g;
  chooseControls(hm.machine, g);
  showInstructions(hm.machine);
  const auto& m = hm.machine;
  EXPECT_EQ(screenRow(m, 1), "INITIALIZING...");
  EXPECT_EQ(screenRow(m, 8), "INSTRUCTIONS:");
  EXPECT_EQ(screenRow(m, 9), "Use the cursor keys on the numeric");
  EXPECT_EQ(screenRow(m, 10), "keypad to move your frog.");
  EXPECT_EQ(screenRow(m, 11), "Press Esc to pause, <F10> to abort");
  EXPECT_EQ(screenRow(m, 2), "");
  // This is where askSettings starts: it leaves two rows blank, which puts its first prompt on row
  // 14.
  EXPECT_EQ(m.text.row, 12);
  EXPECT_EQ(m.text.column, 1);
}

// A machine at the first settings prompt, as the driver leaves it.
struct AtSettings {
  HeadlessMachine hm;
  game::GameState g;
  // Both earlier screens really run, because the rows the tests expect count on from the cursor
  // position they leave.
  AtSettings() {
    hm.platform.scheduleText(0ms, "k");
    chooseControls(hm.machine, g);
    showInstructions(hm.machine);
  }
  // Plays one whole round of both prompts; an empty string is a bare Enter. The times count from
  // the present clock, so a test can call this again for the next game, and the speed follows the
  // skill by 10 ms.
  void answer(const std::string& skill, const std::string& speed) {
    const auto t = hm.platform.clock() + 10ms;
    hm.platform.scheduleText(t, skill);
    hm.platform.scheduleKey(t, Key::Enter);
    hm.platform.scheduleText(t + 10ms, speed);
    hm.platform.scheduleKey(t + 10ms, Key::Enter);
    askSettings(hm.machine, g);
  }
};

TEST(AskSettings, FirstGamePromptsStandOnRows14And16WithTheDefaults) {
  AtSettings s;
  s.answer("", "");
  EXPECT_EQ(screenRow(s.hm.machine, 12), "");
  EXPECT_EQ(screenRow(s.hm.machine, 13), "");
  EXPECT_EQ(screenRow(s.hm.machine, 14), "Enter Skill Level (1-4) [1]:");
  EXPECT_EQ(screenRow(s.hm.machine, 15), "");
  EXPECT_EQ(screenRow(s.hm.machine, 16), "Enter Speed (1-500)  [ 100]:");
  EXPECT_EQ(s.g.skillLevel, 1.0F);
  EXPECT_EQ(s.g.speedSetting, 100.0F);
}

TEST(AskSettings, SpeedAndSkillRules) {
  struct Case {
    std::string skill, speed;
    float startSkill, startSpeed;
    float wantSkill, wantSpeed;
  };
  // The starting values mostly differ from the defaults 1 and 100, so that keeping the previous
  // value cannot be confused with going back to the default. A speed of -1 is out of range and
  // gives 50, whereas 0 counts as no answer.
  const std::vector<Case> cases{
      {"", "", 3, 200, 3, 200},          // empty lines keep the previous values
      {"0", "0", 2, 300, 2, 300},        // 0 keeps both
      {"5", "501", 2, 300, 2, 50},       // skill out of range keeps, speed out of range gives 50
      {"-1", "-1", 2, 300, 2, 50},
      {"4.5", "0.5", 2, 300, 2, 0.5F},   // 4.5 keeps the skill; 0.5 is a speed
      {"2.5", "500", 1, 100, 2.5F, 500},
      {"4", "1", 1, 100, 4, 1},
      {"1E0", "2d2", 3, 100, 1, 200},    // exponents
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skill + " / " + c.speed);
    AtSettings s;
    // Set before the prompts run, these stand for the settings of the previous game.
    s.g.skillLevel = c.startSkill;
    s.g.speedSetting = c.startSpeed;
    s.answer(c.skill, c.speed);
    EXPECT_EQ(s.g.skillLevel, c.wantSkill);
    EXPECT_EQ(s.g.speedSetting, c.wantSpeed);
  }
}

TEST(AskSettings, AFractionalSkillIsShownRoundedByTheNextPromptsOneDigitField) {
  AtSettings s;
  s.answer("2.5", "");
  // The first round ends with the cursor on row 17, and two blank rows put this prompt on row 19.
  // The bare Enter keeps the stored 2.5; the 3 is only how one digit shows it.
  s.answer("", "");
  EXPECT_EQ(s.g.skillLevel, 2.5F);
  EXPECT_EQ(screenRow(s.hm.machine, 19), "Enter Skill Level (1-4) [3]:");
}

TEST(AskSettings, ANonNumberIsRedoneWithoutPrintingThePromptAgain) {
  for (const std::string bad : {"abc", "1,2"}) {
    SCOPED_TRACE(bad);
    AtSettings s;
    auto& p = s.hm.platform;
    // The keys are scheduled here because answer() types just one line for the skill, and this
    // prompt needs two.
    p.scheduleText(10ms, bad);
    p.scheduleKey(10ms, Key::Enter);
    p.scheduleText(20ms, "3");
    p.scheduleKey(20ms, Key::Enter);
    p.scheduleKey(30ms, Key::Enter);
    askSettings(s.hm.machine, s.g);
    EXPECT_EQ(s.g.skillLevel, 3.0F);
    // The refused line stays on the screen, and the new answer is typed on a row of its own below
    // the message.
    EXPECT_EQ(screenRow(s.hm.machine, 14), "Enter Skill Level (1-4) [1]: " + bad);
    EXPECT_EQ(screenRow(s.hm.machine, 15), "?Redo from start");
    EXPECT_EQ(screenRow(s.hm.machine, 16), "3");
    EXPECT_EQ(screenRow(s.hm.machine, 17), "");
    EXPECT_EQ(screenRow(s.hm.machine, 18), "Enter Speed (1-500)  [ 100]:");
  }
}

}  // namespace
}  // namespace leaper::frontend
