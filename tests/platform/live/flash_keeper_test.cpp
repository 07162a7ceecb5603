// The presenter's choice of frame: states the game takes back at the same instant are shown for one refresh,
// late ones are dropped, and everything else is shown as the latest state, as before.
#include "platform/live/flash_keeper.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "game/frog.hpp"
#include "game/game_loop.hpp"
#include "game/game_fixture.hpp"
#include "game/playfield.hpp"

namespace leaper::platform::live {
namespace {

using namespace std::chrono_literals;
using machine::Nanos;

constexpr Nanos kRefresh = 16'667'000ns;
constexpr Nanos kLag = 3 * kRefresh;  // the lag after which a kept flash is dropped
constexpr Nanos kTone = 54'925'000ns;  // one clock tick

// A synthetic game thread: screen states are named by one byte of the graphics memory (0: the frog's spot
// empty, 1: the frog), made through the display as the services make them, at a virtual time.
struct Synthetic {
  Synthetic() { display.edit([](video::Frame& f) { f.mode = video::ScreenMode::Graphics; }); }

  void show(std::uint8_t state, std::size_t at = 0) {
    display.edit([&](video::Frame& f) { f.vram[at] = state; });
  }
  void instantEnds() { keeper.instantEnds(); }

  Nanos now{0};
  FlashKeeper keeper{video::blankFrame(), [this] { return now; }};
  video::Display display{&keeper};
  video::Frame shown;
};

// What a refresh every `period` (starting at `phase`) presents while the game runs `script` up to `until`:
// script(t) makes the states of the instant at t. Returns byte 0 of each presented frame.
template <class Script>
std::vector<int> presentEvery(Synthetic& s, Nanos period, Nanos phase, Nanos step, Nanos until, Script script) {
  std::vector<int> presented;
  Nanos nextRefresh = phase;
  for (Nanos t{0}; t < until; t += step) {
    s.now = t;
    script(t);
    s.instantEnds();
    for (; nextRefresh < t + step; nextRefresh += period) {
      s.now = nextRefresh;
      if (!s.keeper.due(s.display)) continue;
      s.keeper.next(kLag, s.display, s.shown);
      presented.push_back(s.shown.vram[0]);
    }
  }
  return presented;
}

TEST(FlashKeeper, TheDeathSweepShowsTwentyOneFlashesOneRefreshEach) {
  // Twenty-one times: the frog drawn and erased at the same instant, then a tone of one tick.
  Synthetic s;
  const std::vector<int> presented =
      presentEvery(s, kRefresh, 1ms, kTone, 21 * kTone, [&](Nanos) {
        s.show(1);
        s.show(0);
      });
  int flashes = 0;
  for (std::size_t i = 0; i < presented.size(); ++i) {
    if (presented[i] != 1) continue;
    ++flashes;
    // Each flash is one refresh, followed by the frog's spot empty again.
    ASSERT_LT(i + 1, presented.size());
    EXPECT_EQ(presented[i + 1], 0) << i;
  }
  EXPECT_EQ(flashes, 21);
  EXPECT_EQ(s.keeper.shown(), 21);
  EXPECT_EQ(s.keeper.dropped(), 0);
}

TEST(FlashKeeper, OnlyAReturnToAnEarlierLookOfTheSameInstantKeepsAFrame) {
  struct Case {
    const char* what;
    std::vector<int> states;  // -1: time may pass here
    std::vector<int> kept;
  };
  const Case cases[] = {
      {"a frog that moves: erased, then drawn elsewhere", {0, 2}, {}},
      {"drawn and erased at once", {1, 0}, {1}},
      {"erased at once after partial drawings: the complete drawing is kept", {3, 1, 0}, {1}},
      {"back to a state made earlier in the instant, not its first", {5, 1, 5}, {1}},
      {"drawn again over itself: nothing to be seen changes", {0, 0, 0}, {}},
      {"drawn, time passes, erased: it was on show", {1, -1, 0}, {}},
      {"two flashes at one instant: the last is kept", {1, 0, 2, 0}, {2}},
      {"a drawing touched up and back on its way, then erased: the drawing is kept once", {1, 3, 1, 0}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Synthetic s;
    for (int state : c.states) {
      if (state < 0)
        s.instantEnds();
      else
        s.show(static_cast<std::uint8_t>(state));
    }
    std::vector<int> kept;
    while (s.keeper.due(s.display)) {
      s.keeper.next(kLag, s.display, s.shown);
      if (s.shown.version != s.display.version()) kept.push_back(s.shown.vram[0]);
    }
    EXPECT_EQ(kept, c.kept);
  }
}

TEST(FlashKeeper, PiledUpFlashesAreDroppedSoThatTheLatestStateIsNeverLate) {
  // Ten flashes in ten instants with no time between them; the refresh comes four frames later.
  Synthetic s;
  for (std::uint8_t state = 1; state <= 10; ++state) {
    s.show(state);
    s.show(0);
    s.instantEnds();
  }
  // Only the newest few were kept at all.
  s.now = 1ms;
  s.keeper.next(kLag, s.display, s.shown);
  EXPECT_EQ(s.shown.vram[0], 10 - FlashKeeper::kKept + 1);
  EXPECT_EQ(s.keeper.dropped(), 10 - static_cast<long>(FlashKeeper::kKept));
  // Those older than the allowed lag are dropped: the latest state comes next.
  s.now = 4 * kRefresh;
  s.keeper.next(kLag, s.display, s.shown);
  EXPECT_EQ(s.shown.version, s.display.version());
  EXPECT_EQ(s.keeper.dropped(), 10 - 1);
  EXPECT_FALSE(s.keeper.due(s.display));
}

TEST(FlashKeeper, ASlowPresenterStillShowsTheLatestStateAfterEachFlash) {
  // At 20 refreshes a second the sweep's flashes come faster than two refreshes each: after each flash the
  // latest state is shown, and flashes that would be late are dropped.
  Synthetic s;
  const std::vector<int> presented =
      presentEvery(s, 50ms, 1ms, kTone, 21 * kTone, [&](Nanos) {
        s.show(1);
        s.show(0);
      });
  for (std::size_t i = 0; i + 1 < presented.size(); ++i)
    if (presented[i] == 1) {
      EXPECT_EQ(presented[i + 1], 0) << i;
    }
  EXPECT_GT(s.keeper.shown(), 0);
  EXPECT_EQ(s.keeper.shown() + s.keeper.dropped(), 21);
}

TEST(FlashKeeperCrossThread, EveryFlashIsShownOrDroppedWhileTheGameThreadDraws) {
  Synthetic s;
  std::atomic<bool> done{false};
  std::thread game([&] {
    for (int i = 0; i < 2000; ++i) {
      s.show(1);
      s.show(0);
      s.instantEnds();
    }
    done = true;
  });
  video::Frame frame;
  while (!done) {
    if (s.keeper.due(s.display)) s.keeper.next(kLag, s.display, frame);
  }
  game.join();
  // Every flash made was either shown or dropped.
  while (s.keeper.due(s.display)) s.keeper.next(kLag, s.display, frame);
  EXPECT_EQ(s.keeper.shown() + s.keeper.dropped(), 2000);
}

// The digest kept up to date from what each edit changed is the digest of the whole frame, whatever the edit
// touched: one byte, a block across the 64-byte boundaries, the last words of the character screen, the mode.
TEST(FrameLooks, FollowsEveryEditAsTheWholeFrameDigestWould) {
  std::mt19937 random(7);
  const auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  video::Frame frame = video::blankFrame();
  FrameLooks looks(frame);
  for (int edit = 0; edit < 2000; ++edit) {
    SCOPED_TRACE(edit);
    video::Frame next = looks.frame();
    switch (below(6)) {
      case 0:
        next.vram[below(next.vram.size())] ^= static_cast<std::uint8_t>(1 + below(255));
        break;
      case 1: {
        const std::size_t from = below(next.vram.size() - 200);
        for (std::size_t i = from; i < from + 1 + below(200); ++i) next.vram[i] = static_cast<std::uint8_t>(below(256));
        break;
      }
      case 2:
        next.chars[next.chars.size() - 1 - below(16)] = static_cast<std::uint8_t>(below(256));
        break;
      case 3:
        next.chars[below(next.chars.size())] = static_cast<std::uint8_t>(below(256));
        break;
      case 4:
        next.mode = next.mode == video::ScreenMode::Text ? video::ScreenMode::Graphics : video::ScreenMode::Text;
        break;
      default:
        next.cursorVisible = !next.cursorVisible;
        next.cursorColumn = static_cast<int>(1 + below(80));
        break;
    }
    ASSERT_EQ(looks.compare(next), looksOf(next));
    looks.take(next);
    ASSERT_EQ(looks.looks(), looksOf(next));
    ASSERT_EQ(looks.frame().vram, next.vram);
    ASSERT_EQ(looks.frame().chars, next.chars);
  }
}

TEST(FrameLooks, OnlyWhatTheModeShowsCounts) {
  video::Frame graphics = video::blankFrame();
  graphics.mode = video::ScreenMode::Graphics;
  video::Frame otherText = graphics;
  otherText.chars[5] = 'x';
  otherText.cursorColumn = 9;
  EXPECT_EQ(looksOf(graphics), looksOf(otherText));
  video::Frame otherPixels = graphics;
  otherPixels.vram[8191] = 1;
  EXPECT_NE(looksOf(graphics), looksOf(otherPixels));
  // A byte moved to another place is another look.
  video::Frame moved = graphics;
  moved.vram[8190] = 1;
  EXPECT_NE(looksOf(otherPixels), looksOf(moved));
}

// The game's own sequences on the headless platform: every call into the platform ends an instant, as in the
// window, and every flash is presented at once.
class GameFlashes : public ::testing::Test {
 protected:
  void SetUp() override {
    game::setUpGame(f.m, f.g);
    // What the set-up drew is behind us: the sequences under test start from its screen.
    keeper.instantEnds();
    while (keeper.due(f.devices.display)) keeper.next(kLag, f.devices.display, shown);
    f.watched.onCall = [this](std::string_view, Nanos) {
      keeper.instantEnds();
      while (keeper.due(f.devices.display)) {
        keeper.next(kLag, f.devices.display, shown);
        if (shown.version != f.devices.display.version()) flashes.push_back(shown);
      }
    };
  }

  FlashKeeper keeper{video::blankFrame(), [this] { return f.clock(); }};
  game::testing::GameFixture f{1234, &keeper};
  video::Frame shown;
  std::vector<video::Frame> flashes;
};

TEST_F(GameFlashes, TheDyingFrogIsShownBeforeEachOfTheTwentyOneTones) {
  f.g.frogRow = 9;
  f.g.frogX = 120;
  game::placeFrog(f.m, f.g);
  game::loseFrog(f.m, f.g);
  ASSERT_EQ(flashes.size(), 21U);
  for (const video::Frame& frame : flashes) EXPECT_TRUE(game::testing::frogDrawnAt(frame.vram, 120, f.g.frogY));
  EXPECT_FALSE(game::testing::frogDrawnAt(f.devices.display.state().vram, 120, game::spotTop(9)));
}

TEST_F(GameFlashes, TicksHomesAndTheLevelTuneKeepNothing) {
  game::clearLanes(f.m);
  video::fillBox(f.m, 0, game::spotTop(1), 255, game::spotTop(1) + 10, 2);
  for (int x : {24, 72, 168, 216, 120}) {
    f.g.frogRow = 1;
    f.g.frogX = x;
    f.m.keys.press(input::Key::Up);
    game::playTick(f.m, f.g, game::TickEntry::Place);
  }
  EXPECT_EQ(f.g.level, 2);  // the fifth home completed the level
  for (int i = 0; i < 20; ++i) game::playTick(f.m, f.g, game::TickEntry::Place);
  EXPECT_TRUE(flashes.empty()) << flashes.size();
}

}  // namespace
}  // namespace leaper::platform::live
