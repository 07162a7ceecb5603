// The game's time in the window on a fake clock: however late each sleep wakes, the game's time and the next
// deadline stay where virtual time puts them; a game behind its deadlines catches up; a long stall is given up.
#include "platform/live/wait_chain.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

namespace leaper::platform::live {
namespace {

using Nanos = std::chrono::nanoseconds;
using namespace std::chrono_literals;

// A fake clock and a sleeper that wakes late by a random 0-2 ms, and a game that waits `length` from its own time
// (as spinDelay does) after working `work` on the clock.
struct FakeRun {
  WaitChain chain;
  Nanos clock{0};
  std::mt19937 random{11};

  void wait(Nanos length, Nanos work = 0ns) {
    clock += work;
    const Nanos deadline = chain.now() + length;
    std::uniform_int_distribution<std::int64_t> late(0, 2'000'000);
    if (deadline > clock) clock = deadline + Nanos{late(random)};
    chain.waited(deadline, clock);
  }
};

TEST(WaitChain, LateWakeUpsNeverAddUp) {
  FakeRun run;
  // An hour of game ticks: 100 steps of 1 ms, with half a millisecond of work before each.
  for (int i = 0; i < 36000; ++i) {
    run.wait(100ms, 500us);
    ASSERT_EQ(run.chain.now(), (i + 1) * 100ms);
    ASSERT_LE(run.clock - run.chain.now(), 2ms) << "tick " << i;
  }
}

TEST(WaitChain, AGameBehindItsDeadlinesCatchesUpWithoutShiftingThem) {
  FakeRun run;
  run.wait(10ms);
  // The machine was busy for 40 ms: the next four 10 ms waits have passed already and return at once.
  run.clock += 40ms;
  const Nanos busyUntil = run.clock;
  for (int i = 0; i < 4; ++i) run.wait(10ms);
  EXPECT_EQ(run.chain.now(), 50ms);
  EXPECT_EQ(run.clock, busyUntil);  // none of them slept
  run.wait(10ms);
  EXPECT_EQ(run.chain.now(), 60ms);
  EXPECT_GE(run.clock, 60ms);
  EXPECT_LE(run.clock, 62ms);
}

TEST(WaitChain, AStallTooLongToCatchUpGoesOnFromTheClock) {
  FakeRun run;
  run.wait(10ms);
  run.clock += 10s;  // suspended
  run.wait(10ms);
  EXPECT_EQ(run.chain.now(), run.clock);
  const Nanos resumed = run.chain.now();
  run.wait(10ms);
  EXPECT_EQ(run.chain.now(), resumed + 10ms);
}

TEST(WaitChain, AKeyComesAtTheClockAndAWaitForThePastDoesNothing) {
  WaitChain chain;
  chain.waited(100ms, 101ms);
  chain.keyCame(350ms);
  EXPECT_EQ(chain.now(), 350ms);
  chain.waited(200ms, 351ms);
  EXPECT_EQ(chain.now(), 350ms);
  chain.keyCame(340ms);  // never backwards
  EXPECT_EQ(chain.now(), 350ms);
}

}  // namespace
}  // namespace leaper::platform::live
