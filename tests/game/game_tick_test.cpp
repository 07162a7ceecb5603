// One game tick at a time on hand-built fields: riding, drifting off, footing, cars, homes, the countdown, the
// death sequence and the pace of each kind of tick.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/frog.hpp"
#include "game/game_loop.hpp"
#include "game/status_line.hpp"
#include "game_fixture.hpp"
#include "scroller/lane_scroller.hpp"

namespace leaper::game {
namespace {

using namespace std::chrono_literals;
using machine::Nanos;
using input::Key;
using testing::frogDrawnAt;
using testing::units;

// A hop's two tones after the click: the 600 Hz tone starts 19 units after the click did.
constexpr Nanos kHopStart = units(19);

class Tick : public ::testing::Test {
 protected:
  void put(int row, int x) {
    f().g.frogRow = row;
    f().g.frogX = x;
  }
  // Fills a whole river or road row with one colour, as one endless log.
  void fillRow(int row, int colour) { video::fillBox(f().m, 0, spotTop(row), 255, spotTop(row) + 10, colour); }
  TickEnd tick(TickEntry entry = TickEntry::Place) { return playTick(f().m, f().g, entry); }
  // The length of one tick on the virtual clock, started with no tone sounding.
  Nanos timedTick(TickEntry entry = TickEntry::Place) {
    f().idle();
    const Nanos start = f().clock();
    tick(entry);
    return f().clock() - start;
  }
  int frogPixelsInRow(int row) const {
    int n = 0;
    for (int y = spotTop(row); y <= spotTop(row) + 10; ++y)
      for (int x = 0; x < 256; ++x) n += f().pixel(x, y) == 1;
    return n;
  }
  testing::GameFixture& f() { return *fixture; }
  const testing::GameFixture& f() const { return *fixture; }
  void fresh() { fixture = std::make_unique<testing::GameFixture>(); }
  std::unique_ptr<testing::GameFixture> fixture = std::make_unique<testing::GameFixture>();
};

TEST_F(Tick, AFrogOnALogWithoutAKeyStaysDrawnAndIsCarried) {
  fillRow(1, 2);
  put(1, 16);
  auto end = tick();
  EXPECT_EQ(end.next, TickEntry::Stay);
  EXPECT_EQ(f().g.frogX, 24);
  EXPECT_TRUE(frogDrawnAt(f().vram(), 24, 35));
  end = tick(end.next);
  EXPECT_EQ(end.next, TickEntry::Stay);
  EXPECT_EQ(f().g.frogX, 32);
  EXPECT_TRUE(frogDrawnAt(f().vram(), 32, 35));
  EXPECT_EQ(frogPixelsInRow(1), 82);  // one frog, nowhere else
  EXPECT_EQ(f().g.lives, 5);
  EXPECT_EQ(f().g.timeLeft, 78);
}

TEST_F(Tick, ALetterKeyOnTheRiverErasesCarriesAndPlacesTheFrogAfresh) {
  fillRow(2, 3);
  put(2, 120);
  f().m.keys.type('x');
  auto end = tick();
  EXPECT_EQ(end.next, TickEntry::Place);
  EXPECT_EQ(f().g.frogX, 112);
  EXPECT_EQ(f().g.frogRow, 2);
  EXPECT_EQ(frogPixelsInRow(2), 0);
  EXPECT_EQ(f().g.score, 0.0F);
  tick(end.next);
  EXPECT_EQ(f().g.frogX, 104);
  EXPECT_TRUE(frogDrawnAt(f().vram(), 104, 47));  // placed at 112, then carried
  for (int k = 2; k < 24; ++k) EXPECT_EQ(f().g.underFrog.word(static_cast<std::size_t>(k)), k % 2 ? 0xF0FF : 0xFFFF);
}

TEST_F(Tick, ACarThatReachesTheFrogWhileTheLanesMoveIsFoundNextTick) {
  video::fillBox(f().m, 100, spotTop(9), 111, spotTop(9) + 10, 2);  // row 9 moves 16 to the right
  put(9, 120);
  tick();
  EXPECT_EQ(f().g.lives, 5);
  EXPECT_EQ(f().g.frogRow, 9);
  EXPECT_EQ(f().pixel(116, spotTop(9)), 2);
  EXPECT_EQ(f().pixel(127, spotTop(9)), 2);
  EXPECT_EQ(frogPixelsInRow(9), 0);
  tick();
  EXPECT_EQ(f().g.lives, 4);
  EXPECT_EQ(f().g.frogRow, 12);
  EXPECT_EQ(f().g.timeLeft, 80);
  // The death sequence ends with the spot as it was captured: the car and the road, no frog.
  EXPECT_EQ(f().pixel(120, spotTop(9) + 5), 2);
  EXPECT_EQ(frogPixelsInRow(9), 0);
}

TEST_F(Tick, DriftPastTheEdgeLosesTheFrogBeforeTheLanesMove) {
  struct Case {
    int row, x, key;
    int ticks;       // ticks run, the last one being the one that decides
    bool lost;
    int finalX;      // frogX at the end when not lost
  };
  const Case cases[] = {
      {1, 232, 0, 1, true, 0},   {2, 0, 0, 1, true, 0},     {2, 8, 0, 1, false, 0},  {2, 8, 0, 2, true, 0},
      {1, 224, 0, 1, false, 232}, {2, 232, '6', 1, false, 224}, {1, 0, '4', 1, false, 8}, {1, 232, '6', 1, true, 0},
      {3, 224, 0, 1, true, 0},   {3, 216, 0, 1, false, 232},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << c.row << " x " << c.x << " key " << c.key << " ticks " << c.ticks);
    fresh();
    fillRow(c.row, 2);
    video::fillBox(f().m, 100, spotTop(c.row), 100, spotTop(c.row) + 10, 3);  // a mark that shows the lane moving
    f().g.lives = 5;
    put(c.row, c.x);
    TickEntry entry = TickEntry::Place;
    for (int i = 0; i < c.ticks; ++i) {
      if (i == 0 && c.key != 0) f().m.keys.type(static_cast<std::uint8_t>(c.key));
      entry = tick(entry).next;
    }
    const int moves = c.lost ? c.ticks - 1 : c.ticks;
    const int step = f().g.laneStep[static_cast<std::size_t>(c.row)];
    EXPECT_EQ(f().pixel((100 + moves * step + 256) % 256, spotTop(c.row) + 5), 3) << "lane moves";
    if (c.lost) {
      EXPECT_EQ(f().g.lives, 4);
      EXPECT_EQ(f().g.frogRow, 12);
      // The flashing ran where the frog was drawn, before the drift, so it ends with no frog left in the row.
      EXPECT_EQ(frogPixelsInRow(c.row), 0);
    } else {
      EXPECT_EQ(f().g.lives, 5);
      EXPECT_EQ(f().g.frogRow, c.row);
      EXPECT_EQ(f().g.frogX, c.finalX);
    }
  }
}

TEST_F(Tick, RiverFootingNeedsFourRowsUnderEachHalf) {
  struct Case {
    int left, right;
    bool holds;
  };
  const Case cases[] = {{4, 4, true}, {4, 3, false}, {3, 4, false}, {11, 11, true}, {0, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.left << " + " << c.right);
    fresh();
    const int y = spotTop(3);
    if (c.left > 0) video::fillBox(f().m, 120, y, 127, y + c.left - 1, 2);
    if (c.right > 0) video::fillBox(f().m, 128, y + 11 - c.right, 133, y + 10, 2);
    put(3, 120);
    tick();
    EXPECT_EQ(f().g.lives, c.holds ? 5 : 4);
    EXPECT_EQ(f().g.frogRow, c.holds ? 3 : 12);
  }
}

class Homes : public Tick {
 protected:
  void SetUp() override {
    setUpGame(f().m, f().g);
    clearLanes(f().m);
    fillRow(1, 2);
  }
  // A frog on row 1 at column x hops up.
  TickEnd hopHome(int x) {
    put(1, x);
    f().m.keys.press(Key::Up);
    return tick();
  }
  bool bayIsEmpty(int bay) const {
    for (int y = 12; y <= 33; ++y)
      for (int x = 23 + 48 * bay; x <= 47 + 48 * bay; ++x)
        if (f().pixel(x, y) != 0) return false;
    return true;
  }
};

TEST_F(Homes, AFrogFitsABayOnlyAtItsTwoColumns) {
  struct Case {
    int x;
    bool home;
  };
  const Case cases[] = {{24, true}, {32, true}, {16, false}, {40, false}, {120, true},
                        {112, false}, {128, true}, {224, true}, {232, false}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    SetUp();
    f().g.score = 0.0F;
    f().g.lives = 5;
    f().g.homesFilled = 0;
    const auto before = f().vram();
    hopHome(c.x);
    EXPECT_EQ(f().g.frogRow, 12);
    EXPECT_EQ(f().g.frogX, 120);
    EXPECT_EQ(f().g.timeLeft, 80);
    EXPECT_EQ(frogPixelsInRow(1), 0);
    if (c.home) {
      EXPECT_EQ(f().g.score, 270.0F);
      EXPECT_EQ(f().g.homesFilled, 1);
      EXPECT_EQ(f().g.lives, 5);
      EXPECT_TRUE(frogDrawnAt(f().vram(), c.x, 23));
    } else {
      // The hop up had already scored; the flashing ends with the bank as it was.
      EXPECT_EQ(f().g.score, 20.0F);
      EXPECT_EQ(f().g.homesFilled, 0);
      EXPECT_EQ(f().g.lives, 4);
      EXPECT_EQ(f().g.frogY, 23);
      for (int y = 12; y <= 33; ++y)
        for (int x = 0; x < 256; ++x) ASSERT_EQ(f().pixel(x, y), video::pixelAt(before, x, y)) << x << "," << y;
    }
  }
}

TEST_F(Homes, ASecondFrogInAFilledBayIsLost) {
  hopHome(120);
  ASSERT_EQ(f().g.homesFilled, 1);
  hopHome(120);
  EXPECT_EQ(f().g.lives, 4);
  hopHome(128);
  EXPECT_EQ(f().g.lives, 3);
  EXPECT_EQ(f().g.homesFilled, 1);
  EXPECT_TRUE(frogDrawnAt(f().vram(), 120, 23));
  hopHome(72);
  EXPECT_EQ(f().g.homesFilled, 2);
  EXPECT_EQ(f().g.lives, 3);
}

TEST_F(Homes, AHomeTakesElevenRisingTonesThenTheNextFrogsPause) {
  f().idle();
  const Nanos start = f().clock();
  hopHome(24);
  // Click, hop sound, then eleven tones of one clock tick; the last one is still sounding at the frog's pause.
  EXPECT_LE(testing::gap((f().clock() - start), (units(51 + 10 * 32) + 100ms)), Nanos(2000));
  EXPECT_LE(testing::gap((f().m.sound.timeline.lastEnd() - start), units(51 + 11 * 32)), Nanos(2000));
}

TEST_F(Homes, TheFifthHomeCompletesTheLevel) {
  struct Case {
    int level, nextLevel;
  };
  for (const Case c : {Case{1, 2}, Case{3, 4}, Case{4, 4}}) {
    SCOPED_TRACE(c.level);
    SetUp();
    f().g.level = c.level;
    f().g.score = 0.0F;
    f().g.lives = 3;
    f().g.homesFilled = 0;
    for (int x : {24, 72, 168, 216}) hopHome(x);
    ASSERT_EQ(f().g.homesFilled, 4);
    f().idle();
    const Nanos start = f().clock();
    hopHome(120);
    EXPECT_EQ(f().g.score, 5 * 270.0F + 2000.0F);
    EXPECT_EQ(f().g.level, c.nextLevel);
    EXPECT_EQ(f().g.homesFilled, 0);
    EXPECT_EQ(f().g.lives, 3);
    EXPECT_EQ(f().g.timeLeft, 80);
    EXPECT_EQ(f().g.frogRow, 12);
    EXPECT_EQ(f().g.frogX, 120);
    for (int bay = 0; bay <= 4; ++bay) EXPECT_TRUE(bayIsEmpty(bay)) << bay;
    // Click and hop sound, eleven home tones, then the tune until its last rest starts, then the frog's pause.
    EXPECT_LE(testing::gap((f().clock() - start), (units(51 + 11 * 32 + 1844) + 100ms)), Nanos(2000));
    EXPECT_LE(testing::gap((f().m.sound.timeline.lastEnd() - start), units(51 + 11 * 32 + 1880)), Nanos(2000));
    // The river is rebuilt for the new level: logs as many as the level holds.
    const std::size_t logs = c.nextLevel == 2 || c.nextLevel == 3 ? 3 : 2;
    EXPECT_EQ(testing::occupiedColumns(f().vram(), spotTop(1)).size(), logs);
  }
}

TEST_F(Tick, TheCountdownRunsFromEightyToOneAndLosesTheFrogAtZero) {
  TickEntry entry = TickEntry::Place;
  for (int i = 1; i <= 79; ++i) {
    entry = tick(entry).next;
    ASSERT_EQ(f().g.timeLeft, 80 - i);
    ASSERT_EQ(f().g.lives, 5);
  }
  EXPECT_EQ(f().textRow(24).substr(27, 4), " 2  ");
  std::string shown;
  f().watched.onCall = [&](std::string_view call, Nanos) {
    if (call == "poll" && shown.empty()) shown = f().textRow(24).substr(27, 4);
  };
  tick(entry);
  f().watched.onCall = nullptr;
  EXPECT_EQ(shown, " 1  ");
  EXPECT_EQ(f().g.lives, 4);
  EXPECT_EQ(f().g.timeLeft, 80);
}

TEST_F(Tick, TheCountdownLossFlashesWithTheLastPlacementsBlock) {
  // The car moves onto the spot during the last tick; the flashing writes the road captured before it.
  video::fillBox(f().m, 100, spotTop(9), 111, spotTop(9) + 10, 2);
  put(9, 120);
  f().g.timeLeft = 1;
  tick();
  EXPECT_EQ(f().g.lives, 4);
  for (int x = 116; x <= 119; ++x) EXPECT_EQ(f().pixel(x, spotTop(9) + 5), 2) << x;
  for (int x = 120; x <= 127; ++x) EXPECT_EQ(f().pixel(x, spotTop(9) + 5), 0) << x;
}

TEST_F(Tick, LosingFrogsRemovesTheIconsFromTheBottomAndNoneAtTheLast) {
  drawStatus(f().m);
  auto iconShown = [&](int j) { return frogDrawnAt(f().vram(), 285, 20 + 40 * j); };
  for (int lives = 5; lives >= 1; --lives) {
    SCOPED_TRACE(lives);
    f().g.lives = lives;
    put(12, 120);
    placeFrog(f().m, f().g);
    f().idle();
    const Nanos start = f().clock();
    const auto before = f().vram();
    loseFrog(f().m, f().g);
    EXPECT_EQ(f().g.lives, lives - 1);
    for (int j = 0; j <= 3; ++j) EXPECT_EQ(iconShown(j), j < lives - 2) << "icon " << j;
    // Twenty-one tones of one tick; the next frog's pause only while lives remain.
    const Nanos pause = lives > 1 ? Nanos(100ms) : Nanos(0);
    EXPECT_LE(testing::gap((f().clock() - start), (units(20 * 32) + pause)), Nanos(2000));
    EXPECT_EQ(frogPixelsInRow(12), 0);
    if (lives == 1) {
      for (int y = 0; y < 178; ++y)
        for (int x = 256; x < 320; ++x) ASSERT_EQ(f().pixel(x, y), video::pixelAt(before, x, y));
    }
  }
}

TEST_F(Tick, TheLastLossEndsTheGame) {
  video::fillBox(f().m, 118, spotTop(9), 140, spotTop(9) + 10, 1);
  put(9, 120);
  f().g.lives = 1;
  const auto end = tick();
  ASSERT_TRUE(end.outcome.has_value());
  EXPECT_EQ(*end.outcome, GameOutcome::GameOver);
  EXPECT_EQ(f().g.lives, 0);
}

TEST_F(Tick, EscFreezesTheTickUntilTheNextKeystroke) {
  video::fillBox(f().m, 100, spotTop(1), 100, spotTop(1) + 10, 2);
  f().idle();
  const Nanos start = f().clock();
  f().m.keys.press(Key::Esc);
  f().headless.scheduleText(start + 5s, "8");
  bool movedDuringPause = false;
  f().watched.onCall = [&](std::string_view, Nanos t) {
    if (t < start + 5s && f().pixel(100, spotTop(1)) != 2) movedDuringPause = true;
  };
  const auto end = tick();
  f().watched.onCall = nullptr;
  EXPECT_FALSE(end.outcome.has_value());
  EXPECT_FALSE(movedDuringPause);
  EXPECT_EQ(f().clock() - start, Nanos(5s + 100ms));  // the pace wait after the fresh read; the 8 did nothing
  EXPECT_EQ(f().g.frogRow, 12);
  EXPECT_EQ(f().g.score, 0.0F);
  EXPECT_EQ(f().g.timeLeft, 79);
  EXPECT_EQ(f().pixel(108, spotTop(1)), 2);
  EXPECT_EQ(f().pixel(100, spotTop(1)), 0);
}

TEST_F(Tick, TheAbortKeyEndsTheGameAtOnce) {
  for (bool stick : {false, true}) {
    for (int way = 0; way < 2; ++way) {
      SCOPED_TRACE(::testing::Message() << "stick " << stick << " way " << way);
      fresh();
      f().g.joystickMode = stick;
      put(9, 120);
      f().g.timeLeft = 50;
      if (way == 0)
        f().m.keys.type('1');
      else
        f().m.keys.press(Key::F10);
      const auto end = tick();
      ASSERT_TRUE(end.outcome.has_value());
      EXPECT_EQ(*end.outcome, GameOutcome::Aborted);
      EXPECT_EQ(f().g.timeLeft, 50);
      EXPECT_EQ(f().g.frogRow, 9);
    }
  }
}

TEST_F(Tick, OnlyHopsUpOrDownSkipThePaceWait) {
  struct Case {
    int row;
    int key;  // a character, or -1 .. -4 for the cursor keys up, down, left, right
    float speed;
    Nanos length;
    float score;
  };
  const Nanos hop = kHopStart;
  const Case cases[] = {
      {9, 0, 100, 100ms, 0},          {9, -1, 100, hop, 20},          {9, -2, 100, hop, -20},
      {9, '8', 100, hop, 20},         {9, '2', 100, hop, -20},        {9, -3, 100, hop + 100ms, 0},
      {9, '6', 100, hop + 100ms, 0},  {9, 'x', 100, 100ms, 0},        {12, 0, 100, 500ms, 0},
      {12, -2, 100, 400ms + hop + 100ms, 0}, {12, '2', 100, 400ms + hop + 100ms, 0},
      {12, -1, 100, 400ms + hop, 20}, {6, 0, 100, 500ms, 0},          {6, -1, 100, 400ms + hop, 20},
      {9, 0, 50.7F, 50ms, 0},         {9, 0, 0.5F, 0ms, 0},           {12, 0, 0.5F, 300ms, 0},
      {9, 0, 500, 500ms, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << c.row << " key " << c.key << " speed " << c.speed);
    fresh();
    f().g.speedSetting = c.speed;
    put(c.row, 120);
    if (c.key == -1) f().m.keys.press(Key::Up);
    if (c.key == -2) f().m.keys.press(Key::Down);
    if (c.key == -3) f().m.keys.press(Key::Left);
    if (c.key > 0) f().m.keys.type(static_cast<std::uint8_t>(c.key));
    EXPECT_LE(testing::gap(timedTick(), c.length), Nanos(1000));
    EXPECT_EQ(f().g.score, c.score);
    EXPECT_EQ(f().g.lives, 5);
  }
}

}  // namespace
}  // namespace leaper::game
