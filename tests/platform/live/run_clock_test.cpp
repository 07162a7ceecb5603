// The pace a run is watched at: the run's time at each pace, changes of pace without a jump, and when a wait ends.
#include "platform/live/run_clock.hpp"

#include <gtest/gtest.h>

namespace leaper::platform::live {
namespace {

using namespace std::chrono_literals;
using Nanos = RunClock::Nanos;

// The argument is real time and the result is the run's time. Each setPace starts counting anew
// from the point reached: 50 ms at pace 8 adds 400 ms to the first 100.
TEST(RunClock, TheRunsTimeGoesAtEachPaceAndChangesOfPaceKeepItWhereItIs) {
  RunClock clock;
  EXPECT_EQ(clock.now(100ms), Nanos(100ms)) << "real time at first";
  clock.setPace(100ms, 8);
  EXPECT_EQ(clock.now(100ms), Nanos(100ms)) << "no jump when the pace changes";
  EXPECT_EQ(clock.now(150ms), Nanos(500ms));
  clock.setPace(150ms, RunClock::kPaused);
  EXPECT_EQ(clock.now(10s), Nanos(500ms)) << "standing still";
  clock.setPace(10s, 2);
  EXPECT_EQ(clock.now(10s + 50ms), Nanos(600ms));
  clock.setPace(10s + 50ms, 1);
  EXPECT_EQ(clock.now(10s + 150ms), Nanos(700ms));
}

TEST(RunClock, AWaitEndsWhenTheRunsTimeReachesItsDeadline) {
  RunClock clock;
  clock.setPace(0ms, 4);
  EXPECT_EQ(clock.realWhen(0ms, 400ms), Nanos(100ms));
  // At pace 4, 401 ns need 100.25 ns of real time. Rounded down, the wait would end at 400, just
  // short of its deadline, so it takes 101 and the run stands at 404.
  EXPECT_EQ(clock.now(*clock.realWhen(0ms, 401ns)), Nanos(404ns)) << "rounded up: the deadline is reached then";
  EXPECT_GE(clock.now(*clock.realWhen(0ms, Nanos(401))), Nanos(401));
  EXPECT_EQ(clock.realWhen(200ms, 400ms), Nanos(200ms)) << "a deadline passed is met at once";
  clock.setPace(200ms, RunClock::kPaused);
  EXPECT_EQ(clock.realWhen(200ms, 900ms), std::nullopt) << "no end while standing still";
  // The run stopped at 800 ms, after 200 ms at pace 4: 700 is behind it, while 900 can never come
  // until the pace changes.
  EXPECT_EQ(clock.realWhen(200ms, 700ms), Nanos(200ms)) << "but one already reached ends";
}

TEST(RunClock, AtTheFastestPaceEachWaitEndsAtOnceAndRealTimeMovesNothing) {
  RunClock clock;
  clock.setPace(50ms, RunClock::kFastest);
  EXPECT_EQ(clock.realWhen(60ms, 5s), Nanos(60ms));
  // At this pace realWhen does not move the clock by itself: the caller has to skip to the
  // deadline once the wait is over.
  clock.skipTo(5s);
  EXPECT_EQ(clock.now(1s), Nanos(5s));
  clock.skipTo(3s);
  EXPECT_EQ(clock.now(1s), Nanos(5s)) << "never back";
  // Back to real time from where the waits left it.
  clock.setPace(1s, 1);
  EXPECT_EQ(clock.now(1s + 10ms), Nanos(5s + 10ms));
  clock.skipTo(9s);
  EXPECT_EQ(clock.now(1s + 10ms), Nanos(5s + 10ms)) << "only the fastest pace skips";
}

}  // namespace
}  // namespace leaper::platform::live
