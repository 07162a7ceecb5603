// The game tick's own work with the waits taken out (virtual time makes every wait free), and whole headless
// games from the first frog to game over.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>

#include "game/game_loop.hpp"
#include "game/playfield.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/files/posix_file_system.hpp"
#include "machine/machine.hpp"
#include "machine/video/graphics.hpp"

namespace {

using namespace std::chrono_literals;
using leaper::game::GameOutcome;
using leaper::game::GameState;
using leaper::game::TickEntry;

// A platform whose waits only move a clock: no scripted events, no signal checks, nothing to deliver. What a tick
// costs on it is the tick's own work.
class FreePlatform final : public leaper::machine::Host {
 public:
  explicit FreePlatform(leaper::machine::Devices&) {}
  leaper::machine::Nanos now() override { return clock_; }
  void waitUntil(leaper::machine::Nanos deadline) override { clock_ = std::max(clock_, deadline); }
  void waitForKey() override {}
  void poll() override {}
  leaper::machine::TimeOfDay timeOfDay() override { return {}; }
  leaper::machine::StickSample sampleStick() override { return {}; }
  leaper::machine::StartupDisplay startupDisplay() override { return leaper::machine::StartupDisplay::Colour; }
  void finish() override {}

 private:
  leaper::machine::Nanos clock_{0};
};

template <class P>
struct Game {
  explicit Game(int seed) {
    leaper::video::setScreenMode(m, leaper::video::ScreenMode::Graphics);
    leaper::video::setColors(m, 0, 0);
    leaper::machine::seedRandom(m, seed);
    leaper::game::setLaneSteps(g);
    leaper::game::setUpGame(m, g);
    leaper::game::setUpLanes(m, g);
  }
  leaper::machine::Devices devices;
  leaper::platform::files::PosixFileSystem fileSystem;
  P platform{devices};
  leaper::machine::Machine m{platform, devices, fileSystem};
  GameState g;
};

// A frog standing on the median: placed, tested, countdown printed, click, key read, both waits, planning, drift,
// all eleven lanes moved, commit.
template <class P>
void BM_GameTickOnTheMedian(benchmark::State& state) {
  Game<P> game(1);
  for (auto _ : state) {
    game.g.frogRow = 6;
    game.g.frogX = 120;
    game.g.timeLeft = 80;
    benchmark::DoNotOptimize(leaper::game::playTick(game.m, game.g, TickEntry::Place));
  }
  state.counters["ticks/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameTickOnTheMedian<FreePlatform>)->Name("BM_GameTickOnTheMedian/waits_free");
BENCHMARK(BM_GameTickOnTheMedian<leaper::platform::headless::HeadlessPlatform>)->Name("BM_GameTickOnTheMedian/headless");

// A frog riding the river without a key: the tick that reuses its capture (entered at the footing test).
template <class P>
void BM_GameTickRidingTheRiver(benchmark::State& state) {
  Game<P> game(1);
  game.g.frogRow = 1;
  game.g.frogX = 16;
  leaper::game::playTick(game.m, game.g, TickEntry::Place);
  for (auto _ : state) {
    game.g.frogX = 24;
    game.g.nextX = 24;
    game.g.timeLeft = 80;
    benchmark::DoNotOptimize(leaper::game::playTick(game.m, game.g, TickEntry::Stay));
  }
  state.counters["ticks/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameTickRidingTheRiver<FreePlatform>)->Name("BM_GameTickRidingTheRiver/waits_free");

// Whole games: a player pressing Up every 90 ms until the last frog is lost, tick by tick as runGame does.
void BM_HeadlessGame(benchmark::State& state) {
  long long ticks = 0;
  int seed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto game = std::make_unique<Game<leaper::platform::headless::HeadlessPlatform>>(++seed % 60);
    for (auto t = 250ms; t < 120s; t += 90ms) game->platform.scheduleKey(t, leaper::input::Key::Up);
    state.ResumeTiming();
    leaper::game::startFrog(game->m, game->g);
    TickEntry entry = TickEntry::Place;
    for (;;) {
      ++ticks;
      const auto end = leaper::game::playTick(game->m, game->g, entry);
      if (end.outcome) break;
      entry = end.next;
    }
    state.PauseTiming();
    game.reset();
    state.ResumeTiming();
  }
  state.counters["ticks/s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
  state.counters["ticks/game"] = benchmark::Counter(static_cast<double>(ticks) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_HeadlessGame);

}  // namespace
