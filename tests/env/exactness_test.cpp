// An episode is the program's own game: the real binary, run headless with the same keys typed at the same
// ticks and the clock at the seed's time of day, dumps at every control read the screen memory that the
// environment observes there. Seed n is the game of the time of day 00:mm:ss, mm:ss being n mod 3,600 seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "env/environment.hpp"
#include "lookahead.hpp"
#include "support/binary_run.hpp"

namespace leaper::env {
namespace {

using machine::Nanos;

struct Game {
  const char* name;
  std::uint64_t seed;
  int skill;
  int speed;
  bool lookahead;  // played by the look-ahead player, else by random actions
  int steps;
  // What the game must reach for the comparison to mean something: a frog lost, a home, a completed level.
  bool death, home, level;
};

std::string clockOption(std::uint64_t seed) {
  const auto t = machine::TimeOfDay::afterMidnight(static_cast<long long>(timeOfDayOfGame(seed)));
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", t.hours, t.minutes, t.seconds, t.hundredths);
  return text;
}

constexpr std::array<const char*, kActionCount> kKeyNames{"", "Up", "Right", "Left", "Down"};

long long wholeMilliseconds(Nanos t) { return std::chrono::duration_cast<std::chrono::milliseconds>(t).count(); }

struct Played {
  std::string script;
  std::vector<std::vector<std::uint8_t>> screens;  // at each control read, the first at the reset
  bool died = false, cameHome = false, completedLevel = false, ended = false;
};

// Plays the game in the environment and writes the script that types its keys: each key at the whole
// millisecond of the read that takes it, each dump one millisecond later (before anything the read leads to
// has changed the screen).
Played play(const Game& game) {
  EnvOptions o;
  o.obsType = ObsType::Vram;
  o.skill = game.skill;
  o.speed = game.speed;
  o.repeatActionProbability = 0.0;
  Environment e(o);
  // A reset after the first takes the first one's set-up as far as the lanes: that is the path compared here.
  e.reset(game.seed + 60);
  e.reset(game.seed);
  Played p;
  p.script = "0 \"k" + std::to_string(game.skill) + "\"\n0 Enter\n0 \"" + std::to_string(game.speed) + "\"\n0 Enter\n";
  std::mt19937 random(static_cast<std::uint32_t>(game.seed));
  const testing::Lookahead lookahead;
  auto observe = [&] {
    p.screens.emplace_back(video::kVideoBytes);
    e.observe(p.screens.back());
    p.script += std::to_string(wholeMilliseconds(e.clock()) + 1) + " vram s" + std::to_string(p.screens.size() - 1) + "\n";
  };
  observe();
  for (int k = 0; k < game.steps && !e.over(); ++k) {
    const Info before = e.info();
    const Action a = game.lookahead ? lookahead.choose(e) : static_cast<Action>(random() % kActionCount);
    const long long readAt = wholeMilliseconds(e.clock());
    const auto r = e.step(a);
    if (a != Action::Noop) {
      // The key goes before the dump of the screen at the same read.
      const std::size_t last = p.script.rfind('\n', p.script.size() - 2);
      p.script.insert(last + 1, std::to_string(readAt) + " " + kKeyNames[static_cast<std::size_t>(a)] + "\n");
    }
    const Info after = e.info();
    p.died |= after.lives < before.lives;
    p.cameHome |= after.homesFilled > before.homesFilled;
    p.completedLevel |= after.level > before.level;
    if (r.terminated) {
      p.ended = true;
      break;
    }
    observe();
  }
  return p;
}

void PrintTo(const Game& game, std::ostream* out) { *out << game.name; }

class EpisodeMatchesTheProgram : public testing::BinaryRun, public ::testing::WithParamInterface<Game> {};

TEST_P(EpisodeMatchesTheProgram, ScreenAtEveryControlRead) {
  const Game& game = GetParam();
  const Played p = play(game);
  const testing::RunOutcome run = runScript(p.script, "--clock " + clockOption(game.seed));
  SCOPED_TRACE(run.err);
  for (std::size_t k = 0; k < p.screens.size(); ++k) {
    SCOPED_TRACE("control read " + std::to_string(k));
    const std::string dumped = contents("s" + std::to_string(k));
    ASSERT_EQ(dumped.size(), video::kVideoBytes);
    ASSERT_TRUE(std::equal(p.screens[k].begin(), p.screens[k].end(), dumped.begin(),
                           [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
  }
  EXPECT_TRUE(p.died || !game.death);
  EXPECT_TRUE(p.cameHome || !game.home);
  EXPECT_TRUE(p.completedLevel || !game.level);
}

INSTANTIATE_TEST_SUITE_P(Games, EpisodeMatchesTheProgram,
                         ::testing::Values(Game{"LookaheadCompletesLevels", 1, 1, 100, true, 200, false, true, true},
                                           Game{"RandomLosesFrogs", 4200, 1, 100, false, 400, true, false, false},
                                           Game{"Skill3Speed40", 3599, 3, 40, true, 300, false, true, false},
                                           Game{"Skill4Speed250Random", 1234567, 4, 250, false, 300, true, false, false}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace leaper::env
