// The clock text with its rounding of hundredths, and the random sequence with its seeding.
#include <gtest/gtest.h>

#include "machine/clock_random.hpp"
#include "machine/files/run_error.hpp"
#include "support/headless_machine.hpp"

namespace leaper::machine {
namespace {

using testing::HeadlessMachine;

// Fifty hundredths or more round up, and the carry runs on through seconds, minutes and hours:
// 12:59:59.50 gives 13:00:00. The hour does not wrap at midnight, so 23:59:59.50 gives 24:00:00
// and not 00:00:00.
TEST(ClockText, RoundsHundredthsAndCarriesIntoMinutesAndHours) {
  struct Case {
    machine::TimeOfDay at;
    const char* text;
  };
  const Case cases[] = {
      {{12, 34, 56, 49}, "12:34:56"}, {{12, 34, 56, 50}, "12:34:57"}, {{12, 59, 59, 50}, "13:00:00"},
      {{23, 59, 59, 50}, "24:00:00"}, {{0, 0, 0, 0}, "00:00:00"},     {{9, 5, 59, 99}, "09:06:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HeadlessMachine hm(platform::headless::HeadlessOptions{.clockAtZero = c.at});
    EXPECT_EQ(clockText(hm.machine), c.text);
  }
}

TEST(ClockText, FollowsTheRunningClock) {
  HeadlessMachine hm(platform::headless::HeadlessOptions{.clockAtZero = {10, 0, 0, 0}});
  // 10:00:00.00 plus 61.5 s is 10:01:01.50, and the 50 hundredths round up to 10:01:02.
  hm.platform.waitUntil(std::chrono::seconds(61) + std::chrono::milliseconds(500));
  EXPECT_EQ(clockText(hm.machine), "10:01:02");
}

// A random number is the 24-bit seed over 2^24. A float holds such a seed exactly and dividing by
// a power of two loses nothing, so these tests can compare with EXPECT_EQ.
constexpr float kTwoTo24 = 16777216.0F;

TEST(RandomNumber, SequenceFromTheStartingSeed) {
  HeadlessMachine hm;
  // From the starting seed 5 the first step gives 5 * 214013 + 1744579 = 2814644; the later
  // entries take the same step modulo 2^24.
  const std::uint32_t expected[] = {2814644, 2987687, 9123534, 7451225};
  for (std::uint32_t s : expected) EXPECT_EQ(randomNumber(hm.machine, 1.0F), static_cast<float>(s) / kTwoTo24);
}

TEST(RandomNumber, ZeroRepeatsTheLastNumberWithoutAdvancing) {
  HeadlessMachine hm;
  // Before the first draw the seed is still 5, so zero gives 5 / 2^24.
  EXPECT_EQ(randomNumber(hm.machine, 0.0F), 5.0F / kTwoTo24);
  const float first = randomNumber(hm.machine, 1.0F);
  EXPECT_EQ(randomNumber(hm.machine, 0.0F), first);
  EXPECT_EQ(randomNumber(hm.machine, 0.0F), first);
  EXPECT_EQ(randomNumber(hm.machine, 1.0F), 2987687.0F / kTwoTo24);
}

TEST(RandomNumber, AnyPositiveArgumentGivesTheNextNumber) {
  HeadlessMachine hm;
  randomNumber(hm.machine, 0.25F);
  EXPECT_EQ(randomNumber(hm.machine, 1000.0F), 2987687.0F / kTwoTo24);
}

TEST(RandomNumber, NegativeArgumentRestartsTheSameSequenceEveryTime) {
  HeadlessMachine hm;
  const float a = randomNumber(hm.machine, -3.0F);
  const float next = randomNumber(hm.machine, 1.0F);
  // One more draw moves the seed on, so the restart below begins from a different state and must
  // not depend on it.
  randomNumber(hm.machine, 1.0F);
  EXPECT_EQ(randomNumber(hm.machine, -3.0F), a);
  EXPECT_EQ(randomNumber(hm.machine, 1.0F), next);
  EXPECT_NE(randomNumber(hm.machine, -7.0F), a);
}

TEST(SeedRandom, PutsTheNumberIntoBitsEightToTwentyThreeAndKeepsTheLowByte) {
  struct Case {
    int n;
    std::uint32_t seed;
  };
  // The number goes in as 16-bit two's complement above the starting low byte 5: -1 is 0xFFFF and
  // gives 0xFFFF05, -32768 is 0x8000 and gives 0x800005.
  const Case cases[] = {{0, 5}, {1, 0x105}, {5959, 5959 * 256 + 5}, {-1, 0xFFFF05}, {-32768, 0x800005}, {32767, 0x7FFF05}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    HeadlessMachine hm;
    seedRandom(hm.machine, c.n);
    EXPECT_EQ(hm.machine.random.seed, c.seed);
  }
}

TEST(SeedRandom, LowByteComesFromTheSequenceSoFar) {
  HeadlessMachine hm;
  randomNumber(hm.machine, 1.0F);  // seed 2814644 = 0x2AF2B4
  seedRandom(hm.machine, 2);
  // Bits 8 to 23 are replaced, not mixed: 0x2AF2 becomes 0x0002 while 0xB4 stays. The same number
  // can therefore start different sequences, depending on the draws before it.
  EXPECT_EQ(hm.machine.random.seed, 0x0002B4U);
}

TEST(SeedRandom, FirstNumberAfterSeedingComesFromNTimes256Plus5) {
  HeadlessMachine hm;
  seedRandom(hm.machine, 3456);
  // The product may wrap at 32 bits, which does no harm: 2^24 divides 2^32, so the low 24 bits
  // kept by the mask below are still right.
  const std::uint32_t s = (3456U * 256U + 5U) * 214013U + 1744579U;
  EXPECT_EQ(randomNumber(hm.machine, 1.0F), static_cast<float>(s & 0xFFFFFFU) / kTwoTo24);
}

TEST(SeedRandom, OutsideSixteenBitsIsOverflowAndKeepsTheSeed) {
  for (int n : {32768, -32769, 100000}) {
    SCOPED_TRACE(n);
    HeadlessMachine hm;
    try {
      seedRandom(hm.machine, n);
      ADD_FAILURE() << "no error";
    } catch (const files::RunError& e) {
      EXPECT_EQ(e.code(), files::ErrorCode::Overflow);
    }
    // The range must be checked before the seed is touched, so a refused number leaves the
    // starting 5 whole.
    EXPECT_EQ(hm.machine.random.seed, 5U);
  }
}

}  // namespace
}  // namespace leaper::machine
