// The environment's own rules: snapshots continue identically, seed n plays the n-th of the 3,600 games, the
// observations agree
// with each other, and frame skip, sticky actions, the step limit and misuse behave as documented.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <functional>
#include <set>
#include <string_view>
#include <stdexcept>
#include <vector>

#include "env/environment.hpp"
#include "env/observation.hpp"
#include "env/reset_cache.hpp"
#include "env/snapshot_bytes.hpp"
#include "lookahead.hpp"
#include "scroller/lane_scroller.hpp"

namespace leaper::env {
namespace {

using Bytes = std::vector<std::uint8_t>;

EnvOptions plain(ObsType type = ObsType::Vram) {
  EnvOptions o;
  o.obsType = type;
  o.repeatActionProbability = 0.0;
  return o;
}

Bytes observation(const Environment& e) {
  Bytes b(observationBytes(e.options().obsType));
  e.observe(b);
  return b;
}

struct Trace {
  std::vector<Bytes> screens;
  std::vector<float> rewards;
  std::vector<bool> ends;
  friend bool operator==(const Trace&, const Trace&) = default;
};

// Steps with actions from the generator until the game ends or `steps` are taken, recording what comes back.
Trace run(Environment& e, std::mt19937& actions, int steps) {
  Trace t;
  for (int k = 0; k < steps && !e.over(); ++k) {
    const auto r = e.step(static_cast<Action>(actions() % kActionCount));
    t.screens.push_back(observation(e));
    t.rewards.push_back(r.reward);
    t.ends.push_back(r.terminated);
  }
  return t;
}

TEST(EnvironmentSnapshot, RestoredStateContinuesIdentically) {
  for (const double sticky : {0.0, 0.25}) {
    SCOPED_TRACE(sticky);
    EnvOptions o = plain();
    o.repeatActionProbability = sticky;
    Environment e(o);
    e.reset(4200);
    std::mt19937 warmUp(1);
    run(e, warmUp, 150);
    const Snapshot s = e.cloneState();
    std::mt19937 a(2), b(2);
    const Trace first = run(e, a, 400);
    // Restored over a later state of the same environment, and into a fresh one that was never reset.
    e.restoreState(s);
    EXPECT_EQ(run(e, b, 400), first);
    Environment fresh(o);
    fresh.restoreState(s);
    // Every part of the run it saves is back as saved: the machine, its host, its files and the action unread.
    const RunSnapshot back = fresh.cloneState().run;
    EXPECT_TRUE(back.machine == s.run.machine);
    EXPECT_TRUE(back.host == s.run.host);
    EXPECT_TRUE(back.files == s.run.files);
    EXPECT_EQ(back.action, s.run.action);
    std::mt19937 c(2);
    EXPECT_EQ(run(fresh, c, 400), first);
  }
}

TEST(EnvironmentSnapshot, RestoringAfterTheEndReopensTheEpisode) {
  Environment e(plain());
  e.reset(7);
  const Snapshot start = e.cloneState();
  std::mt19937 a(3);
  run(e, a, 100000);
  ASSERT_TRUE(e.over());
  e.restoreState(start);
  EXPECT_FALSE(e.over());
  EXPECT_EQ(e.info().lives, 5);
  EXPECT_NO_THROW(e.step(Action::Up));
}

TEST(EnvironmentSnapshot, BytesPlayTheRecordAgainToTheSameSnapshot) {
  // Sticky actions and frame skip, so that the record's ticks are not the steps' actions; once mid-episode and
  // once after the game's end.
  EnvOptions o = plain();
  o.repeatActionProbability = 0.25;
  o.frameskip = 2;
  o.skill = 2;
  o.speed = 70;
  for (const int steps : {120, 100000}) {
    SCOPED_TRACE(steps);
    Environment e(o);
    e.reset(4321);
    std::mt19937 warmUp(11);
    run(e, warmUp, steps);
    const Snapshot s = e.cloneState();
    const Snapshot back = snapshotFromBytes(snapshotBytes(s));
    EXPECT_TRUE(back.run.machine == s.run.machine);
    EXPECT_TRUE(back.run.host == s.run.host);
    EXPECT_TRUE(back.run.files == s.run.files);
    EXPECT_EQ(back.record, s.record);
    EXPECT_EQ(back.steps, s.steps);
    EXPECT_EQ(back.terminated, s.terminated);
    EXPECT_EQ(back.sticky, s.sticky);
    EXPECT_EQ(back.seedSequence, s.seedSequence);
    std::mt19937 a(12), b(12);
    Environment other(o);
    other.restoreState(back);
    EXPECT_EQ(run(other, b, 300), run(e, a, 300));
    // The next unseeded reset follows the same sequence.
    e.reset();
    other.reset();
    EXPECT_EQ(other.seed(), e.seed());
  }
}

TEST(EnvironmentSnapshot, BytesThatAreNotASnapshotAreRefused) {
  Environment e(plain());
  e.reset(5);
  for (int k = 0; k < 10; ++k) e.step(Action::Noop);
  const std::vector<std::uint8_t> good = snapshotBytes(e.cloneState());
  // The first tick's action is the byte after the tag, version, seed, skill, speed and tick count.
  constexpr std::size_t kFirstTick = 8 + 4 + 8 + 4 + 4 + 8;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const auto changed = [&](std::size_t at, std::uint8_t value) {
    auto b = good;
    b[at] = value;
    return b;
  };
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  const std::vector<Case> cases{{"empty", {}},
                                {"cut short", {good.begin(), good.end() - 3}},
                                {"one byte more", longer},
                                {"another tag", changed(0, 'X')},
                                {"another version", changed(8, 9)},
                                {"skill 9", changed(20, 9)},
                                {"an action out of range", changed(kFirstTick, 7)}};
  for (const Case& c : cases) EXPECT_THROW(snapshotFromBytes(c.bytes), std::invalid_argument) << c.what;
  EXPECT_NO_THROW(snapshotFromBytes(good));
}

TEST(EnvironmentSeed, SeedNPlaysGameNOfTheGamesThreeThousandSixHundred) {
  // The program seeds its random numbers from the minutes and seconds of the time of day: seed n is game
  // n mod 3,600, played at the time of day 00:mm:ss of its number of seconds.
  struct Case {
    std::uint64_t a, b;
    bool same;
  };
  const std::array<Case, 5> cases{{{0, kGames, true},
                                   {7, 7 + 1000 * kGames, true},
                                   {4200, 4201, false},
                                   {kGames - 1, kGames, false},
                                   {59, 60, false}}};  // a minute's first second
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
    Environment x(plain()), y(plain());
    x.reset(c.a);
    y.reset(c.b);
    EXPECT_EQ(x.seed(), c.a);
    EXPECT_EQ(x.timeOfDay(), c.a % kGames * 100);
    std::mt19937 ax(5), ay(5);
    EXPECT_EQ(run(x, ax, 300) == run(y, ay, 300), c.same);
  }
}

TEST(EnvironmentSeed, EveryOneOfTheGamesIsReached) {
  // The first 3,600 seeds give 3,600 different games: the lanes' random layouts all differ after a few steps.
  Environment e(plain(ObsType::Vram));
  std::set<std::size_t> seen;
  for (std::uint64_t seed = 0; seed < kGames; ++seed) {
    e.reset(seed);
    for (int k = 0; k < 30; ++k) e.step(Action::Noop);
    const Bytes screen = observation(e);
    seen.insert(std::hash<std::string_view>{}({reinterpret_cast<const char*>(screen.data()), screen.size()}));
  }
  EXPECT_EQ(seen.size(), kGames);
}

TEST(EnvironmentSeed, LaterResetsPlayTheGameOfAFreshEnvironment) {
  // Later resets reuse the first one's set-up before the lanes, or the whole set-up of a game met before; the
  // game must be the same as a fresh one's.
  for (const int skill : {1, 3}) {
    SCOPED_TRACE(skill);
    EnvOptions o = plain();
    o.skill = skill;
    o.speed = 60;
    Environment used(o);
    used.reset(4200);
    std::mt19937 warmUp(6);
    run(used, warmUp, 500);
    // 4200 again and 4200 + 3,600: games met before, restored from the set-ups kept, by the same environment and
    // by a new one that shares them.
    for (const std::uint64_t seed : {std::uint64_t{99}, std::uint64_t{3599999}, std::uint64_t{4200},
                                     std::uint64_t{4200 + kGames}}) {
      SCOPED_TRACE(seed);
      used.reset(seed);
      Environment fresh(o), sharing(o);
      sharing.shareResetCache(used.resetCache());
      fresh.reset(seed);
      sharing.reset(seed);
      EXPECT_EQ(used.clock(), fresh.clock());
      EXPECT_EQ(observation(used), observation(fresh));
      EXPECT_EQ(observation(sharing), observation(fresh));
      std::mt19937 a(7), b(7), c(7);
      const Trace expected = run(fresh, b, 300);
      EXPECT_EQ(run(used, a, 300), expected);
      EXPECT_EQ(run(sharing, c, 300), expected);
    }
    Environment otherSkill(plain());
    EXPECT_THROW(otherSkill.shareResetCache(used.resetCache()), std::invalid_argument);
  }
}

TEST(EnvironmentSeed, ResetWithoutSeedContinuesTheSequence) {
  Environment x(plain()), y(plain());
  x.reset(11);
  y.reset(11);
  x.reset();
  y.reset();
  EXPECT_EQ(x.seed(), y.seed());
  EXPECT_NE(x.seed(), 11U);
  EXPECT_EQ(observation(x), observation(y));
}

TEST(EnvironmentObservation, TypesShowTheSameScreenAndState) {
  Environment e(plain());
  e.reset(99);
  for (int k = 0; k < 4; ++k) e.step(k % 2 == 0 ? Action::Left : Action::Up);
  video::VideoMemory vram{};
  e.observe(ObsType::Vram, vram);
  Bytes indices(observationBytes(ObsType::Screen)), rgb(observationBytes(ObsType::Rgb));
  e.observe(ObsType::Screen, indices);
  e.observe(ObsType::Rgb, rgb);
  bool sawEveryColour[4] = {};
  for (int y = 0; y < video::kScreenHeight; ++y)
    for (int x = 0; x < video::kScreenWidth; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * video::kScreenWidth + x);
      const int c = video::pixelAt(vram, x, y);
      ASSERT_EQ(indices[i], c) << x << "," << y;
      ASSERT_EQ(rgb[3 * i], video::kPalette[c].r);
      ASSERT_EQ(rgb[3 * i + 1], video::kPalette[c].g);
      ASSERT_EQ(rgb[3 * i + 2], video::kPalette[c].b);
      sawEveryColour[c] = true;
    }
  EXPECT_TRUE(sawEveryColour[0] && sawEveryColour[1] && sawEveryColour[2] && sawEveryColour[3]);

  std::array<std::int32_t, kStateSize> state{};
  e.observe(ObsType::State, {reinterpret_cast<std::uint8_t*>(state.data()), sizeof state});
  const Info info = e.info();
  EXPECT_EQ(state[2], info.countdown);
  EXPECT_EQ(state[3], info.lives);
  EXPECT_EQ(state[4], info.level);
  EXPECT_EQ(state[5], info.homesFilled);
  EXPECT_EQ(state[6], info.score);
  EXPECT_GE(state[0], 0);
  EXPECT_LE(state[0], 12);
}

TEST(EnvironmentObservation, RamHoldsTheStateTheHomeBaysAndTheLanesAsTheyScroll) {
  Environment e(plain(ObsType::Ram));
  e.reset(1);
  const auto ram = [&] {
    std::array<std::int32_t, kRamSize> r{};
    e.observe(ObsType::Ram, {reinterpret_cast<std::uint8_t*>(r.data()), sizeof r});
    return r;
  };
  const auto lane = [](const std::array<std::int32_t, kRamSize>& r, std::size_t k, std::size_t w) {
    return r[kStateSize + kHomeBays + k * kLaneWords + w];
  };
  // The frog waits on the start strip, below every lane: each step moves each lane's words by its speed.
  for (int k = 0; k < 5; ++k) {
    const auto before = ram();
    e.step(Action::Noop);
    const auto after = ram();
    for (std::size_t l = 0; l < kLanes; ++l) {
      int shown = 0;
      for (std::size_t w = 0; w < kLaneWords; ++w) {
        const auto moved = (static_cast<int>(w) + scroller::kSpeedTable[l] + static_cast<int>(kLaneWords)) % kLaneWords;
        ASSERT_EQ(lane(after, l, static_cast<std::size_t>(moved)), lane(before, l, w)) << "lane " << l << " word " << w;
        shown += lane(before, l, w) != 0 ? 1 : 0;
      }
      // Every lane but the median holds something and some room.
      if (scroller::kSpeedTable[l] != 0) {
        EXPECT_TRUE(shown > 0 && shown < static_cast<int>(kLaneWords)) << l;
      }
    }
  }
  // The state vector leads, and the bays filled are the homes filled.
  const testing::Lookahead player;
  for (int k = 0; k < 40 && e.info().homesFilled == 0; ++k) e.step(player.choose(e));
  ASSERT_EQ(e.info().homesFilled, 1);
  const auto r = ram();
  std::array<std::int32_t, kStateSize> state{};
  e.observe(ObsType::State, {reinterpret_cast<std::uint8_t*>(state.data()), sizeof state});
  EXPECT_TRUE(std::equal(state.begin(), state.end(), r.begin()));
  EXPECT_EQ(std::count(r.begin() + kStateSize, r.begin() + kStateSize + kHomeBays, 1), 1);
  EXPECT_EQ(std::count(r.begin() + kStateSize, r.begin() + kStateSize + kHomeBays, 0), 4);
}

TEST(EnvironmentObservation, FirstIsTheScreenAtTheFirstControlRead) {
  Environment e(plain(ObsType::State));
  e.reset(0);
  // Keys typed at 0: the frog's pause (100 steps), the safe-strip wait (speed + 300), then the first read.
  EXPECT_EQ(e.clock(), std::chrono::milliseconds(500));
  const Info i = e.info();
  EXPECT_EQ(i.lives, 5);
  EXPECT_EQ(i.countdown, 80);
  EXPECT_EQ(i.score, 0);
  EXPECT_EQ(e.step(Action::Up).reward, 20.0F);
  EXPECT_EQ(e.step(Action::Down).reward, -20.0F);
}

TEST(EnvironmentStep, FrameskipIsThatManySingleTicks) {
  EnvOptions skip = plain();
  skip.frameskip = 3;
  Environment single(plain()), triple(skip);
  single.reset(321);
  triple.reset(321);
  std::mt19937 actions(9);
  while (!triple.over()) {
    const auto a = static_cast<Action>(actions() % kActionCount);
    float sum = 0.0F;
    bool ended = false;
    for (int k = 0; k < 3 && !ended; ++k) {
      const auto r = single.step(a);
      sum += r.reward;
      ended = r.terminated;
    }
    const auto r = triple.step(a);
    ASSERT_EQ(r.reward, sum);
    ASSERT_EQ(r.terminated, ended);
    ASSERT_EQ(observation(triple), observation(single));
  }
}

TEST(EnvironmentStep, StickyActionsRepeatThePreviousAction) {
  EnvOptions always = plain(ObsType::State);
  always.repeatActionProbability = 1.0;
  Environment e(always);
  e.reset(5);
  // The previous action at the start is the no-op: the frog never leaves the start strip.
  for (int k = 0; k < 20; ++k) EXPECT_EQ(e.step(Action::Up).reward, 0.0F);

  // Some repeats at 0.25, the same ones for the same seed.
  EnvOptions quarter = plain(ObsType::Vram);
  quarter.repeatActionProbability = 0.25;
  Environment x(quarter), y(quarter), none(plain());
  x.reset(77);
  y.reset(77);
  none.reset(77);
  std::mt19937 ax(4), ay(4), an(4);
  const Trace tx = run(x, ax, 200);
  EXPECT_EQ(tx, run(y, ay, 200));
  EXPECT_NE(tx, run(none, an, 200));
}

TEST(EnvironmentStep, StepLimitTruncates) {
  EnvOptions o = plain(ObsType::State);
  o.maxEpisodeSteps = 10;
  Environment e(o);
  e.reset(1);
  for (int k = 1; k < 10; ++k) EXPECT_FALSE(e.step(Action::Noop).truncated);
  const auto last = e.step(Action::Noop);
  EXPECT_TRUE(last.truncated);
  EXPECT_FALSE(last.terminated);
  EXPECT_THROW(e.step(Action::Noop), std::logic_error);
  e.reset();
  EXPECT_FALSE(e.step(Action::Noop).truncated);
}

TEST(EnvironmentStep, GameOverTerminatesAndKeepsTheLastScreen) {
  Environment e(plain());
  e.reset(2024);
  StepResult r;
  while (!r.terminated) r = e.step(Action::Up);
  EXPECT_EQ(e.info().lives, 0);
  EXPECT_FALSE(r.truncated);
  const Bytes last = observation(e);
  EXPECT_THROW(e.step(Action::Up), std::logic_error);
  EXPECT_EQ(observation(e), last);
}

TEST(EnvironmentMisuse, IsRefused) {
  Environment e(plain());
  EXPECT_THROW(e.step(Action::Up), std::logic_error);
  EXPECT_THROW(e.cloneState(), std::logic_error);
  e.reset(3);
  EXPECT_THROW(e.step(static_cast<Action>(5)), std::invalid_argument);
  Bytes wrong(100);
  EXPECT_THROW(e.observe(wrong), std::invalid_argument);

  struct Bad {
    const char* what;
    EnvOptions options;
  };
  const auto with = [](auto change) {
    EnvOptions o;
    change(o);
    return o;
  };
  const std::array<Bad, 6> bad{{{"skill 0", with([](EnvOptions& o) { o.skill = 0; })},
                                {"skill 5", with([](EnvOptions& o) { o.skill = 5; })},
                                {"speed 0", with([](EnvOptions& o) { o.speed = 0; })},
                                {"speed 501", with([](EnvOptions& o) { o.speed = 501; })},
                                {"frameskip 0", with([](EnvOptions& o) { o.frameskip = 0; })},
                                {"sticky 1.5", with([](EnvOptions& o) { o.repeatActionProbability = 1.5; })}}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    EXPECT_THROW(Environment{b.options}, std::invalid_argument);
  }
}

}  // namespace
}  // namespace leaper::env
