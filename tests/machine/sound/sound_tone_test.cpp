// The tone rule on the virtual clock: lengths in 1/32-tick units, a new tone waits for the previous one and
// follows it without a gap, a zero length stops everything.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "machine/files/run_error.hpp"
#include "machine/program_end.hpp"
#include "machine/sound/music_string.hpp"
#include "support/headless_machine.hpp"

namespace leaper::sound {
namespace {

using testing::HeadlessMachine;
using namespace std::chrono_literals;

// The exact length of n units, 2048 / 1193180 s each, in (fractional) nanoseconds.
double exactNanos(double units) { return units * 2048e9 / 1193180.0; }

// A new machine for each test, with its clock at 0. The reference m must stay declared after hm,
// because members are initialised in the order of their declaration.
class ToneRule : public ::testing::Test {
 protected:
  Nanos clock() const { return hm.platform.clock(); }
  std::vector<ToneTimeline::Entry> entries() const { return hm.machine.sound.timeline.entries(); }
  HeadlessMachine hm;
  machine::Machine& m = hm.machine;
};

// One unit is 1716421.66 ns, for example, and must come out as 1716422.
TEST(ToneUnits, LengthIsTheExactFractionRoundedToTheNanosecond) {
  for (std::int64_t units : {1, 3, 16, 32, 582, 1880, 65535}) {
    SCOPED_TRACE(units);
    EXPECT_LE(std::abs(static_cast<double>(toneUnitsToNanos(units).count()) - exactNanos(static_cast<double>(units))),
              0.5);
  }
}

TEST_F(ToneRule, SecondClickWaitsForTheFirstAndFollowsWithoutGap) {
  playTone(m, 300, 0.1);
  EXPECT_EQ(clock(), 0ns);
  // 0.1 tick is 3.2 units, rounded to 3. A call returns once its own tone starts, so the first
  // leaves the clock at 0 and the second moves it to the first tone's end.
  playTone(m, 300, 0.1);
  EXPECT_EQ(clock(), toneUnitsToNanos(3));
  const auto e = entries();
  ASSERT_EQ(e.size(), 2U);
  EXPECT_EQ(e[0].start, 0ns);
  EXPECT_EQ(e[0].end, toneUnitsToNanos(3));
  EXPECT_EQ(e[1].start, e[0].end);
  EXPECT_EQ(e[1].end - e[1].start, toneUnitsToNanos(3));
  EXPECT_EQ(e[1].frequency, 300);
}

TEST_F(ToneRule, HopChirpSecondToneStartsWhenTheFirstEnds) {
  playTone(m, 400, 0.5);
  EXPECT_EQ(clock(), 0ns);
  playTone(m, 600, 1);
  EXPECT_EQ(clock(), toneUnitsToNanos(16));  // about 27 ms
  const auto e = entries();
  ASSERT_EQ(e.size(), 2U);
  EXPECT_EQ(e[0].frequency, 400);
  EXPECT_EQ(e[1].frequency, 600);
  EXPECT_EQ(e[1].start, e[0].end);
  EXPECT_EQ(e[1].end - e[1].start, toneUnitsToNanos(32));
}

TEST_F(ToneRule, ToneAfterSilenceStartsAtOnce) {
  playTone(m, 300, 0.1);
  // The first tone ended after about 5 ms, so the next starts at the current time and not at that
  // earlier end.
  m.host.waitUntil(100ms);
  playTone(m, 500, 1);
  EXPECT_EQ(clock(), 100ms);
  EXPECT_EQ(entries().back().start, 100ms);
}

TEST_F(ToneRule, LowestFrequencyIs37) {
  try {
    playTone(m, 36, 1);
    FAIL() << "36 Hz was accepted";
  } catch (const files::RunError& e) {
    EXPECT_EQ(e.code(), files::ErrorCode::IllegalFunctionCall);
  }
  // The refused call must leave nothing queued.
  EXPECT_TRUE(entries().empty());
  playTone(m, 37, 1);
  ASSERT_EQ(entries().size(), 1U);
  EXPECT_EQ(entries()[0].frequency, 37);
}

TEST_F(ToneRule, LengthsOutsideTheRangeAreRefused) {
  // NaN compares false with every limit, so a check that only asks whether ticks is too low or too
  // high would let it through.
  for (double ticks : {65536.0, 70000.0, -1.0, std::nan("")}) {
    SCOPED_TRACE(ticks);
    try {
      playTone(m, 440, ticks);
      ADD_FAILURE() << "accepted";
    } catch (const files::RunError& e) {
      EXPECT_EQ(e.code(), files::ErrorCode::IllegalFunctionCall);
    }
  }
  EXPECT_TRUE(entries().empty());
}

// 1/64 tick is exactly half a unit and becomes 1. 2047.99 ticks are 65535.68 units, which would
// round to 65536 and are capped at 65535.
TEST_F(ToneRule, TicksBecomeUnitsRoundedHalvesAwayAndCapped) {
  struct Case {
    double ticks;
    std::int64_t units;
  };
  // 1100 ticks is 35200 units, beyond a 16-bit signed whole number yet a valid length.
  const Case cases[] = {{0.1, 3},        {0.5, 16},       {1, 32},        {3, 96},         {1.0 / 64, 1},
                        {1100, 35200},   {2047.99, 65535}, {2048, 65535},  {65535.99, 65535}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ticks);
    // The cases share one timeline, so each tone must start where the one before ended. On the
    // first pass the timeline is empty and its last end must be 0.
    const Nanos before = m.sound.timeline.lastEnd();
    playTone(m, 440, c.ticks);
    const auto e = entries().back();
    EXPECT_EQ(e.start, before);
    EXPECT_EQ(e.end - e.start, toneUnitsToNanos(c.units));
  }
}

TEST_F(ToneRule, ZeroLengthStopsTheSoundingToneAtOnce) {
  // 10 ticks are 320 units, about 549 ms, so the tone is still sounding at 100 ms. The zero length
  // shortens that entry and adds none of its own.
  playTone(m, 300, 10);
  m.host.waitUntil(100ms);
  playTone(m, 300, 0.01);  // 0.32 units round to 0
  EXPECT_EQ(clock(), 100ms);
  ASSERT_EQ(entries().size(), 1U);
  EXPECT_EQ(entries()[0].end, 100ms);
  // Nothing is left to wait for.
  playTone(m, 400, 1);
  EXPECT_EQ(clock(), 100ms);
  EXPECT_EQ(entries().back().start, 100ms);
}

TEST_F(ToneRule, StopSoundDropsWhatHasNotStarted) {
  playMusic(m, "MBL8CDEFGAB");
  ASSERT_EQ(clock(), 0ns);
  // Each eighth with its silence takes 144 units, about 247 ms, so at 300 ms the D is sounding. It
  // is cut there and the later notes are removed.
  m.host.waitUntil(300ms);
  stopSound(m);
  const auto e = entries();
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e.back().end, 300ms);
  EXPECT_LT(e.back().start, 300ms);
  EXPECT_EQ(m.sound.timeline.pendingAt(300ms), 0U);
}

TEST_F(ToneRule, EndProgramSilences) {
  playTone(m, 300, 100);
  m.host.waitUntil(50ms);
  // endProgram leaves by throwing, so the sound has to be cut before the throw. The tone would
  // otherwise last 3200 units, about 5.5 s.
  EXPECT_THROW(m.endProgram(machine::ExitStatus::OwnExit), machine::ProgramEnd);
  EXPECT_EQ(m.sound.timeline.lastEnd(), 50ms);
}

}  // namespace
}  // namespace leaper::sound
