// The pool: each environment's rows are what that environment gives stepped alone, across threads, with the
// next call resetting an environment whose episode ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <random>
#include <thread>
#include <vector>

#include "env/vec_env.hpp"

namespace leaper::env {
namespace {

// Owns the result buffers for n environments. Rows lie one after another, so environment i starts
// at i times the observation size in obs and at i * kInfoFields in infos.
struct Rows {
  explicit Rows(int n, ObsType type)
      : obs(static_cast<std::size_t>(n) * observationBytes(type)), rewards(static_cast<std::size_t>(n)),
        terminated(rewards.size()), truncated(rewards.size()), infos(rewards.size() * kInfoFields) {}
  Batch batch() { return Batch{obs, rewards, terminated, truncated, infos}; }
  std::vector<std::uint8_t> obs;
  // Must stay declared ahead of the flags and infos, because the constructor sizes those from
  // rewards.size().
  std::vector<float> rewards;
  std::vector<std::uint8_t> terminated, truncated;
  std::vector<std::int32_t> infos;
};

EnvOptions withoutStickyActions(ObsType type) {
  EnvOptions o;
  o.obsType = type;
  o.repeatActionProbability = 0.0;
  return o;
}

// The batch's row is what the environment stepped alone shows after the same call: its observation, the step's
// reward and flags, and its lives and score.
void expectRowIs(const Batch& rows, std::size_t row, const Environment& e, const StepResult& r) {
  std::vector<std::uint8_t> mine(observationBytes(e.options().obsType));
  e.observe(mine);
  ASSERT_TRUE(std::equal(mine.begin(), mine.end(), rows.obs.begin() + static_cast<std::ptrdiff_t>(row * mine.size())));
  ASSERT_EQ(rows.rewards[row], r.reward);
  ASSERT_EQ(rows.terminated[row] != 0, r.terminated);
  ASSERT_EQ(rows.truncated[row] != 0, r.truncated);
  ASSERT_EQ(rows.infos[row * kInfoFields], e.info().lives);
  ASSERT_EQ(rows.infos[row * kInfoFields + 2], e.info().score);
}

TEST(VecEnvCrossThread, EachRowIsTheEnvironmentSteppedAlone) {
  constexpr int kEnvs = 6;
  EnvOptions o;
  o.obsType = ObsType::Vram;
  o.maxEpisodeSteps = 150;  // episodes end by the limit as well as by the game
  const std::vector<std::uint64_t> seeds{1, 4200, 99, 123456, 8639999, 5000};
  VecEnv pool(kEnvs, 4, seeds, o);
  ASSERT_EQ(pool.threads(), 4);
  std::vector<std::unique_ptr<Environment>> alone;
  for (int i = 0; i < kEnvs; ++i) {
    alone.push_back(std::make_unique<Environment>(o));
    alone.back()->reset(seeds[static_cast<std::size_t>(i)]);
  }
  Rows rows(kEnvs, o.obsType);
  pool.reset(rows.batch());
  std::mt19937 random(8);
  int ends = 0;
  for (int k = 0; k < 600; ++k) {
    std::vector<std::int32_t> actions(kEnvs);
    for (auto& a : actions) a = static_cast<std::int32_t>(random() % kActionCount);
    pool.step(actions, rows.batch());
    for (std::size_t i = 0; i < kEnvs; ++i) {
      SCOPED_TRACE("step " + std::to_string(k) + ", environment " + std::to_string(i));
      Environment& e = *alone[i];
      StepResult r;
      if (e.over())
        e.reset();
      else
        r = e.step(static_cast<Action>(actions[i]));
      ASSERT_NO_FATAL_FAILURE(expectRowIs(rows.batch(), i, e, r));
      ends += r.terminated || r.truncated ? 1 : 0;
    }
  }
  EXPECT_GT(ends, kEnvs);  // every environment was reset by the pool at least once, on average
}

TEST(VecEnvCrossThread, MisuseIsRefusedAndThePoolGoesOn) {
  const EnvOptions o = withoutStickyActions(ObsType::State);
  VecEnv pool(8, 3, {}, o);
  Rows rows(8, o.obsType);
  EXPECT_THROW(pool.step(std::vector<std::int32_t>(8, 0), rows.batch()), std::logic_error);  // not reset yet
  pool.reset(rows.batch());
  EXPECT_THROW(pool.step(std::vector<std::int32_t>(7, 0), rows.batch()), std::invalid_argument);
  EXPECT_THROW(pool.step(std::vector<std::int32_t>(8, 9), rows.batch()), std::invalid_argument);
  Rows small(7, o.obsType);
  EXPECT_THROW(pool.step(std::vector<std::int32_t>(8, 0), small.batch()), std::invalid_argument);
  // The pool still works after refusing.
  EXPECT_NO_THROW(pool.step(std::vector<std::int32_t>(8, 1), rows.batch()));
  EXPECT_EQ(rows.rewards[5], 20.0F);
}

TEST(VecEnvCrossThread, CallsFromTwoThreadsAtOnceAreRefusedNotRaced) {
  // Two threads call one pool, each with arrays of its own: every call either runs whole or is refused with
  // PoolBusy, and the pool's environments are stepped once for each call that ran.
  constexpr int kEnvs = 16;
  constexpr int kCalls = 300;
  const EnvOptions o = withoutStickyActions(ObsType::Screen);
  VecEnv pool(kEnvs, 3, std::vector<std::uint64_t>(kEnvs, 42), o);
  Rows first(kEnvs, o.obsType);
  pool.reset(first.batch());
  std::atomic<int> ran{0}, refused{0};
  std::latch start(2);
  const auto caller = [&] {
    Rows mine(kEnvs, o.obsType);
    const std::vector<std::int32_t> noops(kEnvs, 0);
    start.arrive_and_wait();
    for (int k = 0; k < kCalls; ++k) {
      try {
        pool.step(noops, mine.batch());
        ++ran;
      } catch (const PoolBusy&) {
        ++refused;
      }
    }
  };
  {
    std::jthread a(caller), b(caller);
  }
  EXPECT_EQ(ran + refused, 2 * kCalls);
  EXPECT_GT(refused, 0);
  // Each environment is where one stepped alone is after as many calls as ran.
  Environment alone(o);
  alone.reset(42);
  for (int k = 0; k < ran; ++k) {
    if (alone.over())
      alone.reset();
    else
      alone.step(Action::Noop);
  }
  std::vector<std::uint8_t> expected(observationBytes(o.obsType)), got(expected.size());
  alone.observe(expected);
  for (int i = 0; i < kEnvs; ++i) {
    pool.at(i).observe(got);
    EXPECT_EQ(got, expected) << "environment " << i;
    EXPECT_EQ(pool.at(i).episodeSteps(), alone.episodeSteps());
  }
}

TEST(VecEnvCrossThread, SentEnvironmentsComeBackAsSteppedAlone) {
  // Batches of 3 out of 8 (a ring of 9 rows): each result received is what the environment stepped alone gives
  // for the same orders, whatever the order results come back in.
  constexpr int kEnvs = 8;
  constexpr std::size_t kBatch = 3;
  EnvOptions o;
  o.obsType = ObsType::Vram;
  o.maxEpisodeSteps = 60;
  std::vector<std::uint64_t> seeds;
  for (int i = 0; i < kEnvs; ++i) seeds.push_back(static_cast<std::uint64_t>(100 + i));
  VecEnv pool(kEnvs, 4, seeds, o);
  std::vector<std::unique_ptr<Environment>> alone;
  for (int i = 0; i < kEnvs; ++i) alone.push_back(std::make_unique<Environment>(o));
  std::vector<std::int32_t> sentAction(kEnvs, -1);  // -1: a reset
  pool.asyncReset(kBatch);
  std::mt19937 random(9);
  std::vector<int> seen(kEnvs);
  for (int k = 0; k < 400; ++k) {
    const VecEnv::Received got = pool.recv();
    const Batch& rows = got.rows;
    ASSERT_EQ(got.envIds.size(), kBatch);
    const std::vector<std::int32_t> ids(got.envIds.begin(), got.envIds.end());
    std::vector<std::int32_t> actions;
    for (std::size_t b = 0; b < kBatch; ++b) {
      const auto i = static_cast<std::size_t>(ids[b]);
      SCOPED_TRACE("receipt " + std::to_string(k) + ", environment " + std::to_string(i));
      Environment& e = *alone[i];
      StepResult r;
      if (sentAction[i] < 0)
        e.reset(seeds[i]);
      else if (e.over())
        e.reset();
      else
        r = e.step(static_cast<Action>(sentAction[i]));
      ASSERT_NO_FATAL_FAILURE(expectRowIs(rows, b, e, r));
      sentAction[i] = static_cast<std::int32_t>(random() % kActionCount);
      actions.push_back(sentAction[i]);
      ++seen[i];
    }
    pool.send(actions, ids);
  }
  for (int i = 0; i < kEnvs; ++i) EXPECT_GT(seen[static_cast<std::size_t>(i)], 0) << i;
  EXPECT_EQ(pool.outstanding(), kEnvs);
}

TEST(VecEnvCrossThread, AsynchronousMisuseIsRefusedAndSendsNothing) {
  const EnvOptions o = withoutStickyActions(ObsType::State);
  VecEnv pool(4, 2, {}, o);
  Rows all(4, o.obsType);
  EXPECT_THROW(pool.send(std::vector<std::int32_t>{1}, std::vector<std::int32_t>{0}), std::logic_error);  // no reset
  EXPECT_THROW(pool.recv(), std::logic_error);
  EXPECT_THROW(pool.asyncReset(0), std::invalid_argument);
  EXPECT_THROW(pool.asyncReset(5), std::invalid_argument);
  pool.asyncReset(2);
  EXPECT_THROW(pool.step(std::vector<std::int32_t>(4, 0), all.batch()), std::logic_error);  // results outstanding
  EXPECT_THROW(pool.asyncReset(2), std::logic_error);
  pool.recv();
  pool.recv();
  EXPECT_THROW(pool.recv(), std::logic_error);  // nothing outstanding
  const std::vector<std::int32_t> upTwice{1, 1};
  EXPECT_THROW(pool.send(upTwice, std::vector<std::int32_t>{0, 0}), std::invalid_argument);
  EXPECT_THROW(pool.send(upTwice, std::vector<std::int32_t>{0, 4}), std::invalid_argument);
  EXPECT_THROW(pool.send(std::vector<std::int32_t>{1, 5}, std::vector<std::int32_t>{0, 1}), std::invalid_argument);
  EXPECT_EQ(pool.outstanding(), 0);  // the refused sends sent nothing
  pool.send(upTwice, std::vector<std::int32_t>{2, 3});
  EXPECT_THROW(pool.send(std::vector<std::int32_t>{1}, std::vector<std::int32_t>{3}), std::logic_error);  // in flight
  const VecEnv::Received got = pool.recv();
  std::vector<std::int32_t> ids(got.envIds.begin(), got.envIds.end());
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(std::vector<float>(got.rows.rewards.begin(), got.rows.rewards.end()), (std::vector<float>{20.0F, 20.0F}));
  // With nothing outstanding, the rounds take over again.
  pool.step(std::vector<std::int32_t>(4, 0), all.batch());
}

TEST(VecEnvOptions, AreChecked) {
  EXPECT_THROW(VecEnv(0, 1, {}, EnvOptions{}), std::invalid_argument);
  // Three seeds for two environments are refused, while an empty list is accepted, as the pools
  // above show.
  EXPECT_THROW(VecEnv(2, 1, {1, 2, 3}, EnvOptions{}), std::invalid_argument);
  EnvOptions bad;
  bad.skill = 7;
  EXPECT_THROW(VecEnv(2, 1, {}, bad), std::invalid_argument);
  EXPECT_EQ(VecEnv(3, 16, {}, EnvOptions{}).threads(), 3);  // no more threads than environments
}

}  // namespace
}  // namespace leaper::env
