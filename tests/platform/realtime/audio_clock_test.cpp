// The audio output's sample clock: blocks join without a gap, follow a device that runs fast or late, and re-anchor
// after a stall, simulated against a platform clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>

#include "platform/realtime/audio_clock.hpp"

namespace leaper::platform::realtime {
namespace {

using Nanos = std::chrono::nanoseconds;
using namespace std::chrono_literals;

constexpr int kRate = 48000;
constexpr int kFrames = 256;
constexpr Nanos kBlock{1'000'000'000LL * kFrames / kRate};
constexpr Nanos kLead = kBlock + AudioClock::kLeadMargin;

// The nominal distance between two block starts, give or take the rounding of one sample count to nanoseconds.
bool joins(Nanos previous, Nanos next) {
  const auto gap = next - previous - kBlock;
  return gap >= -1ns && gap <= 1ns;
}

class AudioSampleClock : public ::testing::Test {
 protected:
  AudioClock clock{kRate, kFrames};
};

// Every tone the game has started by the time a block is asked for is heard from its start.
void expectEndsBeforeNow(Nanos start, Nanos now) { ASSERT_LE(start + kBlock, now) << "asked for at " << now.count(); }

TEST_F(AudioSampleClock, FirstBlockLiesOneLeadBehindNowAndTheNextJoinIt) {
  EXPECT_EQ(clock.lead(), kLead);
  const Nanos first = clock.blockStart(1s, kFrames);
  EXPECT_EQ(first, 1s - kLead);
  Nanos previous = first;
  for (int k = 1; k < 1000; ++k) {
    const Nanos start = clock.blockStart(1s + k * kBlock, kFrames);
    ASSERT_TRUE(joins(previous, start)) << "block " << k;
    previous = start;
  }
  EXPECT_EQ(clock.resyncs(), 0);
}

TEST_F(AudioSampleClock, AStartChosenAheadOfTheFirstBlockIsKeptAndTheLagMadeUpGently) {
  // A device opened 10 ms after the tone it was opened for: its first block starts one lead before the tone.
  const Nanos tone = 5s;
  clock.startAt(tone - kLead);
  Nanos previous = clock.blockStart(tone + 10ms, kFrames);
  EXPECT_EQ(previous, tone - kLead);
  for (int k = 1; k < 400; ++k) {
    const Nanos now = tone + 10ms + k * kBlock;
    const Nanos start = clock.blockStart(now, kFrames);
    const Nanos step = start - previous;
    ASSERT_GE(step, kBlock - 1ns) << "block " << k;
    ASSERT_LE(step, kBlock + kBlock / 8 + 1ns) << "block " << k;
    previous = start;
  }
  // Back where the clock puts the blocks, without a re-anchor.
  EXPECT_LT(std::chrono::abs(tone + 10ms + 399 * kBlock - kLead - previous), AudioClock::kDriftLimit);
  EXPECT_EQ(clock.resyncs(), 0);
}

TEST_F(AudioSampleClock, CallbackJitterDoesNotMoveTheSamples) {
  std::mt19937 random(7);
  std::uniform_int_distribution<std::int64_t> jitter(-2'000'000, 2'000'000);
  Nanos previous = clock.blockStart(0ns, kFrames);
  for (int k = 1; k < 20000; ++k) {
    const Nanos now = k * kBlock + Nanos{jitter(random)};
    const Nanos start = clock.blockStart(now, kFrames);
    ASSERT_TRUE(joins(previous, start)) << "block " << k;
    expectEndsBeforeNow(start, now);
    previous = start;
  }
}

TEST_F(AudioSampleClock, ADeviceRunningFastStaysWithinAFewMillisecondsOverAnHour) {
  // The device asks for its blocks 0.1 % faster than the platform clock says it should.
  const double period = static_cast<double>(kBlock.count()) / 1.001;
  const long blocks = 3600L * kRate / kFrames;
  Nanos previous{0};
  for (long k = 0; k < blocks; ++k) {
    const Nanos now{static_cast<std::int64_t>(static_cast<double>(k) * period)};
    const Nanos start = clock.blockStart(now, kFrames);
    const Nanos error = now - kLead - start;
    ASSERT_LT(std::chrono::abs(error), AudioClock::kDriftLimit + 1ms) << "block " << k;
    expectEndsBeforeNow(start, now);
    if (k > 0) {
      // Corrections change the rate slightly, never by a jump.
      const Nanos step = start - previous;
      ASSERT_GE(step, kBlock - kBlock / 8 - 1ns);
      ASSERT_LE(step, kBlock + kBlock / 8 + 1ns);
    }
    previous = start;
  }
  EXPECT_EQ(clock.resyncs(), 0);
}

TEST_F(AudioSampleClock, BlocksAskedForTogetherAtTheStartAreCaughtUp) {
  // Devices fill their buffer first: three blocks at once, then one a block period.
  clock.blockStart(0ns, kFrames);
  clock.blockStart(0ns, kFrames);
  Nanos start{0};
  Nanos now{0};
  for (int k = 0; k < 400; ++k) {
    now = k * kBlock;
    start = clock.blockStart(now, kFrames);
  }
  EXPECT_LT(std::chrono::abs(now - kLead - start), AudioClock::kDriftLimit);
  expectEndsBeforeNow(start, now);
}

TEST_F(AudioSampleClock, AStalledDeviceReanchorsToTheClock) {
  Nanos now{0};
  for (int k = 0; k < 100; ++k, now += kBlock) clock.blockStart(now, kFrames);
  now += 500ms;
  EXPECT_EQ(clock.blockStart(now, kFrames), now - kLead);
  EXPECT_EQ(clock.resyncs(), 1);
  EXPECT_TRUE(joins(now - kLead, clock.blockStart(now + kBlock, kFrames)));
}

}  // namespace
}  // namespace leaper::platform::realtime
