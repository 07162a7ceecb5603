// Whole games through runGame on the virtual clock: the timing of the first ticks, the abort, and a scripted game
// from its first key to game over.
#include <gtest/gtest.h>

#include <vector>

#include "game/game_loop.hpp"
#include "game/frog.hpp"
#include "game_fixture.hpp"
#include "machine/files/run_error.hpp"
#include "machine/input/key_codes.hpp"
#include "machine/video/video_memory.hpp"
#include "scroller/lane_scroller.hpp"

namespace leaper::game {
namespace {

using namespace std::chrono_literals;
using machine::Nanos;
using input::Key;
using testing::gap;
using testing::units;

// Records when the lanes of rows 1-10 change and when the keyboard is polled.
struct LaneWatch {
  explicit LaneWatch(testing::GameFixture& fixture) : f(fixture) {
    last = lanes();
    f.watched.onCall = [this](std::string_view call, Nanos t) {
      const auto now = lanes();
      if (now != last) moves.push_back(t);
      last = now;
      if (call == "poll") polls.push_back(t);
    };
  }
  ~LaneWatch() { f.watched.onCall = nullptr; }
  std::vector<std::uint8_t> lanes() const {
    std::vector<std::uint8_t> bytes;
    for (int y = 34; y <= 153; ++y) {
      const auto* line = &f.vram()[video::pixelOffset(0, y)];
      bytes.insert(bytes.end(), line, line + 64);
    }
    return bytes;
  }
  std::vector<Nanos> after(const std::vector<Nanos>& times, Nanos t) const {
    std::vector<Nanos> out;
    for (Nanos x : times)
      if (x > t) out.push_back(x);
    return out;
  }
  testing::GameFixture& f;
  std::vector<std::uint8_t> last;
  std::vector<Nanos> moves;
  std::vector<Nanos> polls;
};

// The settings have been answered at 200 ms; the game starts there.
void startAt200(testing::GameFixture& f) {
  f.headless.waitUntil(200ms);
  setUpGame(f.m, f.g);
  setUpLanes(f.m, f.g);
}

TEST(GameTiming, OnTheStartStripEveryTickLastsHalfASecond) {
  testing::GameFixture f;
  startAt200(f);
  f.headless.scheduleKey(3000ms, Key::F10);
  LaneWatch watch(f);
  EXPECT_EQ(runGame(f.m, f.g), GameOutcome::Aborted);
  EXPECT_EQ(f.clock(), Nanos(3200ms));
  EXPECT_EQ(watch.moves, (std::vector<Nanos>{800ms, 1300ms, 1800ms, 2300ms, 2800ms}));
  EXPECT_EQ(watch.after(watch.polls, 500ms), (std::vector<Nanos>{700ms, 1200ms, 1700ms, 2200ms, 2700ms, 3200ms}));
  EXPECT_EQ(f.g.timeLeft, 75);
}

TEST(GameTiming, AHopUpMovesTheLanesAsSoonAsItsSecondToneStarts) {
  testing::GameFixture f;
  startAt200(f);
  f.headless.scheduleKey(650ms, Key::Up);
  f.headless.scheduleKey(1000ms, Key::F10);
  LaneWatch watch(f);
  EXPECT_EQ(runGame(f.m, f.g), GameOutcome::Aborted);
  ASSERT_FALSE(watch.moves.empty());
  EXPECT_LE(gap(watch.moves.front(), 700ms + units(19)), Nanos(1us));  // 732.6 ms
  const auto reads = watch.after(watch.polls, 700ms);
  ASSERT_FALSE(reads.empty());
  EXPECT_LE(gap(reads.front(), 700ms + units(51)), Nanos(1us));  // 787.5 ms: the click waited for the hop
  EXPECT_EQ(f.g.score, 20.0F);
  EXPECT_EQ(f.g.frogRow, 11);
}

TEST(GameRun, EscAndAbortDuringRunGame) {
  testing::GameFixture f;
  startAt200(f);
  f.headless.scheduleKey(650ms, Key::Esc);
  f.headless.scheduleText(2000ms, "8");
  f.headless.scheduleText(2100ms, "1");
  EXPECT_EQ(runGame(f.m, f.g), GameOutcome::Aborted);
  // Paused at 700 until 2000, then the fresh read found nothing; the next tick read the 1 at 2100 + 400.
  EXPECT_EQ(f.clock(), Nanos(2500ms));
  EXPECT_EQ(f.g.frogRow, 12);
  EXPECT_EQ(f.g.timeLeft, 79);
}


struct GameResult {
  GameOutcome outcome;
  float score;
  Nanos end;
  int level;
  int homes;
  video::VideoMemory vram;
};

// A player who looks at the screen whenever the game reads the keyboard and hops up when the spot above will be
// safe once the lanes have moved, steps back when standing would be fatal, and otherwise waits.
class Player {
 public:
  explicit Player(testing::GameFixture& fixture) : f(fixture) {
    f.watched.onCall = [this](std::string_view call, Nanos) {
      if (call == "poll" && f.m.keys.empty() && f.g.frogRow >= 1) decide();
    };
  }
  ~Player() { f.watched.onCall = nullptr; }

 private:
  int shiftOf(int row) const { return row >= 1 && row <= 11 ? 8 * scroller::kSpeedTable[static_cast<std::size_t>(row - 1)] : 0; }
  // The pixel that will stand at (x, y) of the row once the lanes have moved, with the frog's own image taken out.
  int future(int row, int x, int y) const {
    const int from = ((x - shiftOf(row)) % 256 + 256) % 256;
    if (row == f.g.frogRow && from >= f.g.frogX && from < f.g.frogX + 14) {
      const int c = from - f.g.frogX;
      const auto byte = f.g.underFrog.data()[4 + 4 * (y - spotTop(row)) + c / 4];
      return (byte >> (6 - 2 * (c % 4))) & 3;
    }
    return f.pixel(from, y);
  }
  bool safe(int row, int x) const {
    if (x < 0 || x > 232) return false;
    if (row == 6 || row == 12) return true;
    if (row == 0) {
      for (int y = 23; y <= 33; ++y)
        for (int c = 0; c < 14; ++c)
          if (f.pixel(x + c, y) != 0) return false;
      return true;
    }
    int left = 0, right = 0, drawn = 0;
    for (int y = spotTop(row); y <= spotTop(row) + 10; ++y) {
      bool l = false, r = false;
      for (int c = 0; c < 14; ++c) {
        const bool d = future(row, x + c, y) != 0;
        drawn += d;
        (c < 8 ? l : r) = (c < 8 ? l : r) || d;
      }
      left += l;
      right += r;
    }
    if (row >= 7) return drawn == 0;
    return left >= 4 && right >= 4;
  }
  bool stayIsSafe() const {
    const int row = f.g.frogRow;
    if (row >= 1 && row <= 6) {
      const int x = f.g.frogX + f.g.laneStep[static_cast<std::size_t>(row)];
      return x >= 0 && x <= 239;
    }
    return safe(row, f.g.frogX);
  }
  void decide() {
    const int row = f.g.frogRow, x = f.g.frogX;
    if (safe(row - 1, x))
      f.m.keys.press(Key::Up);
    else if (!stayIsSafe() && row < 12 && safe(row + 1, x))
      f.m.keys.press(Key::Down);
  }
  testing::GameFixture& f;
};

GameResult playedGame() {
  testing::GameFixture f(2024);
  startAt200(f);
  f.g.speedSetting = 20.0F;
  int homes = 0;
  int lastHomes = 0;
  Player player(f);
  f.watched.onCall = [&, inner = f.watched.onCall](std::string_view call, Nanos t) {
    if (f.g.homesFilled > lastHomes) ++homes;
    lastHomes = f.g.homesFilled;
    inner(call, t);
  };
  const auto outcome = runGame(f.m, f.g);
  return {outcome, f.g.score, f.clock(), f.g.level, homes, f.vram()};
}

TEST(GameRun, APlayedGameRunsToGameOverTheSameWayEveryTime) {
  const GameResult first = playedGame();
  const GameResult second = playedGame();
  EXPECT_EQ(first.outcome, GameOutcome::GameOver);
  EXPECT_EQ(first.score, second.score);
  EXPECT_EQ(first.end, second.end);
  EXPECT_EQ(first.vram, second.vram);
  // Pinned from a run: three homes, 83 rows gained net, and the fifth frog lost about 32.7 s into the game.
  EXPECT_EQ(first.score, 2410.0F);
  EXPECT_EQ(first.homes, 3);
  EXPECT_EQ(first.level, 1);
  EXPECT_EQ(first.end, Nanos(32701448554));
}

}  // namespace
}  // namespace leaper::game
