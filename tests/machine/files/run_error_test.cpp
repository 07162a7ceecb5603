// The two rules that turn reals into whole numbers, their Overflow, and the messages of the run errors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "machine/files/run_error.hpp"
#include "machine/rounding.hpp"

namespace leaper::files {
namespace {

// One row of a table: the real to convert and the whole number it must give. An empty pair of
// braces in the second place makes the optional nullopt, so {32767.5, {}} expects an Overflow.
struct WholeCase {
  double x;
  std::optional<int> result;  // nullopt: Overflow
};

// Checks both outcomes in one place: a returned number needs a value in result, a thrown RunError
// needs nullopt. Either mismatch fails with the traced x.
void expectWhole(int (*rule)(double, RaisePlace), const WholeCase& c) {
  SCOPED_TRACE(c.x);
  try {
    const int got = rule(c.x, RaisePlace::PlotPoint);
    // This has to stop the function, since the next line dereferences the optional.
    ASSERT_TRUE(c.result.has_value()) << "no Overflow, got " << got;
    EXPECT_EQ(got, *c.result);
  } catch (const RunError& e) {
    EXPECT_FALSE(c.result.has_value()) << "unexpected " << e.message();
    EXPECT_EQ(e.code(), ErrorCode::Overflow);
    EXPECT_EQ(e.message(), "Overflow");
  }
}

TEST(WholeNumbers, RoundToIntegerTakesHalvesAwayFromZero) {
  // The range is tested after rounding: 32767.4 becomes 32767 and fits, while 32767.5 goes away
  // from zero to 32768 and overflows. NaN has no whole number, so it overflows too.
  const WholeCase cases[] = {
      {2.5, 3},          {-2.5, -3},          {2.4999, 2},        {-0.4, 0},         {3.7, 4},
      {32767.4, 32767},  {-32768.4, -32768},  {32767.5, {}},      {-32768.5, {}},    {40000, {}},
      {std::numeric_limits<double>::quiet_NaN(), {}},
  };
  for (const auto& c : cases) expectWhole(machine::roundToInteger, c);
}

TEST(WholeNumbers, FloorOfTakesTheWholeNumberBelow) {
  // Flooring moves the edges: 32767.9 drops to 32767 and fits, but -32768.1 drops to -32769 and
  // overflows.
  const WholeCase cases[] = {
      {3.7, 3}, {-3.2, -4}, {-3.0, -3}, {0.0, 0}, {32767.9, 32767}, {-32768.0, -32768}, {-32768.1, {}}, {32768, {}},
  };
  for (const auto& c : cases) expectWhole(machine::floorOf, c);
}

TEST(WholeNumbers, AnOverflowNamesThePlaceThatAskedAndItsFixedNumber) {
  const std::pair<RaisePlace, int> cases[] = {{RaisePlace::PlotPoint, 24}, {RaisePlace::CarColour, 71}};
  for (const auto& [place, number] : cases) {
    SCOPED_TRACE(number);
    try {
      machine::floorOf(-40000, place);
      // Without this a call that returned normally would skip the catch block and the test would
      // pass.
      ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.line(), number);
    }
  }
}

TEST(RaisePlaces, TheNumbersTheReportsHaveAlwaysShownStay) {
  // A sample across the services; each of these numbers is on a player's screen in some run.
  const std::pair<RaisePlace, int> cases[] = {
      {RaisePlace::SeedOutOfRange, 31},       {RaisePlace::MusicUnknownCommand, 202},
      {RaisePlace::DrawMoveOffRange, 125},    {RaisePlace::NumberItemPastEnd, 65},
      {RaisePlace::LineItemPastEnd, 93},      {RaisePlace::FileOpenInputFailed, 129},
      {RaisePlace::FileWriteFailed, 197},     {RaisePlace::TextValueOutOfRange, 145},
  };
  for (const auto& [place, number] : cases) {
    SCOPED_TRACE(number);
    // The number comes from the place alone, so one arbitrary error code serves for each row.
    EXPECT_EQ(RunError(ErrorCode::IllegalFunctionCall, place).line(), number);
  }
}

TEST(RunErrorMessages, EachCodeHasItsFixedMessage) {
  const std::pair<ErrorCode, std::string_view> cases[] = {
      {ErrorCode::IllegalFunctionCall, "Illegal function call"},
      {ErrorCode::Overflow, "Overflow"},
      {ErrorCode::InputPastEnd, "Input past end"},
      {ErrorCode::DeviceIoError, "Device I/O Error"},
      {ErrorCode::DiskMediaError, "Disk Media Error"},
  };
  for (const auto& [code, text] : cases) {
    // The free function, message() and what() must agree on the text; the place passed below has
    // no influence on it.
    EXPECT_EQ(errorMessage(code), text);
    EXPECT_EQ(RunError(code, RaisePlace::PlotPoint).message(), text);
    EXPECT_EQ(std::string(RunError(code, RaisePlace::PlotPoint).what()), text);
  }
}

}  // namespace
}  // namespace leaper::files
