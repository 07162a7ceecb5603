// The --clock option's value: the two accepted forms, and the refusals.
#include "platform/run/clock_option.hpp"

#include <gtest/gtest.h>

namespace leaper::platform::run {
namespace {

// Gives parseClockOption good and bad text: two digits per field, with the hundredths either
// absent, which reads as 0, or present.
TEST(ClockOption, ReadsTheTwoFormsAndRefusesAnythingElse) {
  const auto t = parseClockOption("23:59:59.99");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->hours, 23);
  EXPECT_EQ(t->minutes, 59);
  EXPECT_EQ(t->seconds, 59);
  EXPECT_EQ(t->hundredths, 99);
  const auto plain = parseClockOption("07:05:00");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->hours, 7);
  EXPECT_EQ(plain->hundredths, 0);
  // 24, 60 and 60 lie one past each field's top value; 1:00:00 and .5 lack a digit, and .-1 is
  // wide enough but holds a sign.
  for (const char* bad : {"24:00:00", "10:60:00", "10:00:60", "10:00", "1:00:00", "10:00:00.5", "10:00:00:00",
                          "10-00-00", "1a:00:00", "", "10:00:00.-1"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parseClockOption(bad));
  }
}

}  // namespace
}  // namespace leaper::platform::run
