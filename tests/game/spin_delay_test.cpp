// spinDelay on the virtual clock: the whole part of its count in 1 ms steps, none below 1, to an exact deadline.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/game_state.hpp"
#include "support/headless_machine.hpp"

namespace leaper::game {
namespace {

using leaper::testing::HeadlessMachine;
using namespace std::chrono_literals;
using Nanos = machine::Nanos;

TEST(SpinDelay, WaitsTheWholePartOfItsCountInMilliseconds) {
  struct Case {
    float n;
    Nanos waited;
  };
  const Case cases[] = {
      {2.7F, 2ms},   {1.0F, 1ms},  {0.999F, 0ms}, {0.5F, 0ms},    {0.0F, 0ms},
      {-3.0F, 0ms},  {100.0F, 100ms}, {800.0F, 800ms}, {500.5F, 500ms},
      {std::numeric_limits<float>::quiet_NaN(), 0ms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    HeadlessMachine hm;
    spinDelay(hm.machine, c.n);
    EXPECT_EQ(hm.platform.clock(), c.waited);
  }
}

TEST(SpinDelay, EndsExactlyItsStepsAfterTheTimeItStarts) {
  // A start between milliseconds, as after a tone: the deadline keeps the fraction.
  HeadlessMachine hm;
  const Nanos toneEnd{5'149'137};
  hm.platform.waitUntil(toneEnd);
  spinDelay(hm.machine, 3.0F);
  EXPECT_EQ(hm.platform.clock(), toneEnd + 3ms);
  spinDelay(hm.machine, 97.9F);
  EXPECT_EQ(hm.platform.clock(), toneEnd + 100ms);
}

TEST(SpinDelay, AKeyDuringTheWaitIsWaitingWhenItEnds) {
  HeadlessMachine hm;
  hm.platform.waitUntil(200ms);
  hm.platform.scheduleText(250ms, "8");
  spinDelay(hm.machine, 100.0F);
  EXPECT_EQ(hm.platform.clock(), 300ms);
  ASSERT_FALSE(hm.machine.keys.empty());
  EXPECT_EQ(hm.machine.keys.take()->character, '8');
}

}  // namespace
}  // namespace leaper::game
