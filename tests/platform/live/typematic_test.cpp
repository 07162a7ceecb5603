// The PC keyboard's key repeat, on a fake clock: its delay and rate, and which key repeats when keys overlap.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/live/typematic.hpp"

namespace leaper::platform::live {
namespace {

using namespace std::chrono_literals;
using Nanos = Typematic::Nanos;

// The ids only need to differ. Typematic is not told that kShift is special: whether a key repeats
// is decided by the third argument of press.
constexpr Typematic::KeyId kLeft = 1;
constexpr Typematic::KeyId kRight = 2;
constexpr Typematic::KeyId kShift = 3;

// The repeats taken by a caller that looks every `step` from `from` to `to`.
int repeatsTaken(Typematic& t, Nanos from, Nanos to, Nanos step) {
  int total = 0;
  // The end is included only when a step lands on it. With 7 ms steps up to 3 s the last look is
  // at 2996 ms.
  for (Nanos now = from; now <= to; now += step) total += t.takeDue(now);
  return total;
}

TEST(Typematic, FirstRepeatsAfterHalfASecondThenAboutElevenASecond) {
  Typematic t;
  t.press(kLeft, 1s, true);
  EXPECT_EQ(t.nextAt(), 1500ms);
  EXPECT_EQ(t.takeDue(1499ms), 0);
  EXPECT_EQ(t.takeDue(1500ms), 1);
  EXPECT_EQ(t.takeDue(1500ms), 0) << "a repeat is taken once";
  // The next repeat is counted from when the last one was due. The check below allows 109 periods
  // in 10000 ms but not 110, so kPeriod must lie between about 90.9 and 91.74 ms.
  EXPECT_EQ(t.nextAt(), 1500ms + Typematic::kPeriod);
  // Ten seconds after the first repeat: 10.9 a second.
  EXPECT_EQ(repeatsTaken(t, 1501ms, 11500ms, 1ms), 109);
}

TEST(Typematic, HeldForOneSecondGivesSixRepeats) {
  Typematic t;
  t.press(kLeft, 0s, true);
  const int held = repeatsTaken(t, 0s, 1000ms, 5ms);
  t.release(kLeft);
  EXPECT_EQ(held, 6);  // at 500 ms, then 592, 684, 775, 867, 959
  EXPECT_EQ(t.takeDue(5s), 0);
  EXPECT_EQ(t.nextAt(), std::nullopt);
}

TEST(Typematic, ALateCallerGetsEveryRepeatItMissedWithoutDrift) {
  Typematic stepwise;
  Typematic late;
  stepwise.press(kLeft, 0s, true);
  late.press(kLeft, 0s, true);
  // Both sides count 28: one at 500 ms and 27 periods after it, the last near 2977 ms. The next is
  // due near 3069 ms, so ending at 2996 ms instead of 3 s loses none.
  const int steps = repeatsTaken(stepwise, 0s, 3s, 7ms);
  EXPECT_EQ(late.takeDue(3s), steps);
  EXPECT_EQ(late.nextAt(), stepwise.nextAt());
}

TEST(Typematic, OnlyTheLastKeyPressedRepeats) {
  struct Case {
    const char* name;
    Typematic::KeyId second;
    bool secondRepeats;
    // May be a key that was never pressed, as in the first case, where letting go of kShift must
    // change nothing.
    Typematic::KeyId released;
    std::optional<Typematic::KeyId> repeating;
    std::optional<Nanos> next;
  };
  const Case cases[] = {
      {"a second key takes over with a fresh delay", kRight, true, kShift, kRight, 1300ms},
      {"releasing the first key leaves the second repeating", kRight, true, kLeft, kRight, 1300ms},
      {"releasing the repeating key stops it", kRight, true, kRight, std::nullopt, std::nullopt},
      {"a shift key stops the repeat and does not repeat", kShift, false, kShift, std::nullopt, std::nullopt},
      {"the first key does not come back after a shift key", kShift, false, kLeft, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Typematic t;
    t.press(kLeft, 0s, true);
    EXPECT_EQ(t.takeDue(700ms), 3);  // at 500, 592 and 684 ms
    // The first key's next repeat was due at about 775 ms and has not been taken. The new press
    // drops it, and a repeating key starts its own delay: 800 + 500 = 1300 ms.
    t.press(c.second, 800ms, c.secondRepeats);
    t.release(c.released);
    EXPECT_EQ(t.repeatingKey(), c.repeating);
    EXPECT_EQ(t.nextAt(), c.next);
    // One millisecond before the second key's first repeat, so a leftover repeat of the first key
    // would show here.
    EXPECT_EQ(t.takeDue(1299ms), 0);
  }
}

TEST(Typematic, StopEndsAnyRepeat) {
  Typematic t;
  t.press(kLeft, 0s, true);
  t.stop();
  EXPECT_EQ(t.takeDue(10s), 0);
  EXPECT_EQ(t.repeatingKey(), std::nullopt);
}

}  // namespace
}  // namespace leaper::platform::live
