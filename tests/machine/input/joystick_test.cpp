// The joystick's sampling rule: axis 0 samples and stores all four axes, axes 1-3 read what was stored.
#include <gtest/gtest.h>

#include "machine/files/run_error.hpp"
#include "machine/input/joystick.hpp"
#include "support/headless_machine.hpp"

namespace leaper::input {
namespace {

using namespace std::chrono_literals;
using testing::HeadlessMachine;

TEST(ReadStick, AllAxesStartAtZero) {
  HeadlessMachine hm;
  // No stick is scheduled here, so even the sample taken by axis 0 leaves the initial zeros in
  // place.
  for (int axis : {0, 1, 2, 3}) EXPECT_EQ(readStick(hm.machine, axis), 0) << axis;
}

TEST(ReadStick, AxisZeroSamplesAndTheOthersReadTheStoredSample) {
  HeadlessMachine hm;
  hm.platform.scheduleStick(0ms, 10, 200);
  // Both positions are scheduled up front, but this one is not due until the clock reaches 5 ms,
  // so the reads at 0 ms still get 10 and 200.
  hm.platform.scheduleStick(5ms, 250, 3);
  EXPECT_EQ(readStick(hm.machine, 0), 10);
  EXPECT_EQ(readStick(hm.machine, 1), 200);

  hm.platform.waitUntil(10ms);
  // The stick has moved, but only a sample of axis 0 takes the new position.
  EXPECT_EQ(readStick(hm.machine, 1), 200);
  EXPECT_EQ(readStick(hm.machine, 0), 250);
  EXPECT_EQ(readStick(hm.machine, 1), 3);
}

TEST(ReadStick, AxesThatDoNotAnswerKeepTheirStoredValues) {
  HeadlessMachine hm;
  // Four different values are stored beforehand. The scheduled stick supplies two axes, so 128 and
  // 129 replace 1 and 2, while 77 and 88 must survive the sample.
  hm.machine.stick.axes = {1, 2, 77, 88};
  hm.platform.scheduleStick(0ms, 128, 129);
  EXPECT_EQ(readStick(hm.machine, 0), 128);
  EXPECT_EQ(readStick(hm.machine, 1), 129);
  EXPECT_EQ(readStick(hm.machine, 2), 77);
  EXPECT_EQ(readStick(hm.machine, 3), 88);
}

TEST(ReadStick, WithNoJoystickTheStoredValuesStay) {
  HeadlessMachine hm;
  hm.machine.stick.axes = {40, 50, 60, 70};
  // Axis 0 does try to sample here; finding no stick, it must return the stored 40 rather than
  // reset it to zero.
  EXPECT_EQ(readStick(hm.machine, 0), 40);
  EXPECT_EQ(readStick(hm.machine, 1), 50);
}

TEST(ReadStick, AxisOutsideZeroToThreeIsAnIllegalFunctionCall) {
  HeadlessMachine hm;
  // The values just outside both ends of the range, and one far above it.
  for (int axis : {-1, 4, 255}) {
    SCOPED_TRACE(axis);
    try {
      readStick(hm.machine, axis);
      ADD_FAILURE() << "no error";
    } catch (const files::RunError& e) {
      EXPECT_EQ(e.code(), files::ErrorCode::IllegalFunctionCall);
    }
  }
}

}  // namespace
}  // namespace leaper::input
