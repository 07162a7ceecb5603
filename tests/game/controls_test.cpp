// Reading the controls: the key translation, the joystick's bands, the pause and the abort key.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/controls.hpp"
#include "game_fixture.hpp"

namespace leaper::game {
namespace {

using namespace std::chrono_literals;
using input::Key;

TEST(ControlCode, TranslatesExtendedKeysAndKeepsCharacters) {
  struct Case {
    std::string key;
    int code;
  };
  using std::string_literals::operator""s;
  // The s suffix keeps the NUL that starts an extended key; without it the string would be empty.
  // The cursor keys become the digits 8, 6, 2 and 4, and F10, NUL and D, becomes 1. The second
  // character is matched by case: H is 56 but h is 0.
  const Case cases[] = {
      {"", 0},        {"8", 56},        {"2", 50},        {"4", 52},       {"6", 54},
      {"1", 49},      {"\x1b", 27},     {"x", 120},       {"\r", 13},      {"\0H"s, 56},
      {"\0M"s, 54},   {"\0P"s, 50},     {"\0K"s, 52},     {"\0D"s, 49},    {"\0G"s, 0},
      {"\0;"s, 0},    {"\0C"s, 0},      {"\0h"s, 0},      {"\0"s, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(controlCode(c.key), c.code) << ::testing::PrintToString(c.key);
}

TEST(StickControl, OneAxisOffCentreHopsThatWay) {
  struct Case {
    int x, y, code;
  };
  // On both axes 31 to 224 is the centre, so 30 and 225 are the first values that hop. With both
  // axes off centre nothing happens: (30, 225) gives 0, but (31, 255) gives 50 because x is still
  // centred.
  const Case cases[] = {
      {128, 128, 0}, {31, 128, 0},   {224, 128, 0},  {30, 128, 52},  {225, 128, 54}, {0, 128, 52},
      {255, 128, 54}, {128, 30, 56}, {128, 225, 50}, {128, 31, 0},   {128, 224, 0},  {127, 0, 56},
      {31, 255, 50}, {0, 0, 0},      {255, 255, 0},  {30, 225, 0},   {255, 0, 0},    {127, 127, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(stickControl(c.x, c.y), c.code) << c.x << ", " << c.y;
}

class ReadControls : public ::testing::Test {
 protected:
  // Each test gets a fresh fixture, but the rounds of a loop inside a test share its clock and key
  // queue.
  testing::GameFixture f;
};

TEST_F(ReadControls, TakesOneKeyATimeTranslated) {
  f.m.keys.press(Key::Up);
  f.m.keys.type('x');
  f.m.keys.press(Key::Home);
  EXPECT_EQ(readControls(f.m, f.g), ControlRead::Read);
  EXPECT_EQ(f.g.keyCode, 56);
  EXPECT_EQ(readControls(f.m, f.g), ControlRead::Read);
  EXPECT_EQ(f.g.keyCode, 120);
  EXPECT_EQ(readControls(f.m, f.g), ControlRead::Read);
  EXPECT_EQ(f.g.keyCode, 0);
  // The queue is empty now, and the code is 0 just as it was for Home: the caller cannot tell no
  // key from one without a meaning.
  EXPECT_EQ(readControls(f.m, f.g), ControlRead::Read);
  EXPECT_EQ(f.g.keyCode, 0);
}

TEST_F(ReadControls, AbortsOnOneOrF10InEitherMode) {
  for (bool stick : {false, true}) {
    f.g.joystickMode = stick;
    f.m.keys.type('1');
    EXPECT_EQ(readControls(f.m, f.g), ControlRead::Abort) << stick;
    f.m.keys.press(Key::F10);
    EXPECT_EQ(readControls(f.m, f.g), ControlRead::Abort) << stick;
  }
}

TEST_F(ReadControls, EscWaitsForOneKeystrokeAndDiscardsIt) {
  for (bool stick : {false, true}) {
    SCOPED_TRACE(stick);
    f.g.joystickMode = stick;
    // Taken anew in each round, since the first round has already moved the clock on by 3 seconds.
    const auto start = f.clock();
    f.m.keys.press(Key::Esc);
    f.headless.scheduleKey(start + 3s, Key::Up);
    f.headless.scheduleText(start + 3s, "6");
    EXPECT_EQ(readControls(f.m, f.g), ControlRead::Paused);
    EXPECT_EQ(f.clock(), start + 3s);
    // The cursor key ended the pause; the 6 behind it is still waiting.
    EXPECT_EQ(readControls(f.m, f.g), ControlRead::Read);
    // The 6 gives 54 from the keyboard; in joystick mode it is no hop, and the untouched stick
    // gives 0.
    EXPECT_EQ(f.g.keyCode, stick ? 0 : 54);
  }
}

// The host is told when the pause starts and when it ends, so that a window can show it; a read that is no pause
// tells it nothing, and a pause cut short still ends.
TEST_F(ReadControls, ThePauseTellsTheHostItsStartAndItsEnd) {
  std::vector<std::pair<std::string, machine::Nanos>> told;
  f.watched.onCall = [&told](std::string_view call, machine::Nanos t) {
    if (call.starts_with("pauseChanged")) told.emplace_back(call, t);
  };
  const auto start = f.clock();
  f.m.keys.type('x');
  EXPECT_EQ(readControls(f.m, f.g), ControlRead::Read);
  EXPECT_TRUE(told.empty());

  f.m.keys.press(Key::Esc);
  f.headless.scheduleText(start + 2s, "k");
  EXPECT_EQ(readControls(f.m, f.g), ControlRead::Paused);
  using Told = std::vector<std::pair<std::string, machine::Nanos>>;
  EXPECT_EQ(told, (Told{{"pauseChanged: paused", start}, {"pauseChanged: goes on", start + 2s}}));

  told.clear();
  f.m.keys.press(Key::Esc);
  // No key is scheduled to end this pause, so the wait is interrupted. The end must be told all
  // the same, at the same moment as the start because the clock has not moved.
  EXPECT_THROW(readControls(f.m, f.g), machine::Interruption);
  // The callback refers to a local vector, while the fixture lives on after the test body.
  f.watched.onCall = nullptr;
  EXPECT_EQ(told, (Told{{"pauseChanged: paused", start + 2s}, {"pauseChanged: goes on", start + 2s}}));
}

TEST_F(ReadControls, JoystickModeIgnoresHopKeysAndReadsTheStick) {
  struct Case {
    int x, y, code;
  };
  const Case cases[] = {{128, 128, 0}, {30, 128, 52}, {225, 128, 54}, {128, 30, 56}, {128, 225, 50}, {0, 255, 0}};
  f.g.joystickMode = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
    f.headless.scheduleStick(f.clock(), c.x, c.y);
    // With the stick centred, this key would show up as 56 if it were taken for a hop.
    f.m.keys.type('8');
    EXPECT_EQ(readControls(f.m, f.g), ControlRead::Read);
    EXPECT_EQ(f.g.keyCode, c.code);
    // The ignored key is still removed, so it cannot pile up and be read later.
    EXPECT_TRUE(f.m.keys.empty());
  }
}

}  // namespace
}  // namespace leaper::game
