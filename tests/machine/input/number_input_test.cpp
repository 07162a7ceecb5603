// Reading a typed line as one single-precision number.
#include <gtest/gtest.h>

#include <cfloat>

#include "machine/input/number_input.hpp"

namespace leaper::input {
namespace {

using Verdict = TypedNumber::Verdict;

// A blank line reads as 0, and D marks an exponent just as E does. 1E-60 is too small for a single
// and becomes 0 with the verdict Number. 16777217 is 2^24 + 1, halfway between two singles, and
// the tie goes to the even one, 16777216.
TEST(TypedNumber, AcceptedForms) {
  struct Case {
    const char* line;
    float value;
  };
  const Case cases[] = {
      {"", 0.0F},          {"    ", 0.0F},       {"12", 12.0F},        {" 3 ", 3.0F},      {"-2.5", -2.5F},
      {"+7", 7.0F},        {".5", 0.5F},         {"5.", 5.0F},         {"-.25", -0.25F},   {"007", 7.0F},
      {"1E3", 1000.0F},    {"1e3", 1000.0F},     {"2D2", 200.0F},      {"2d-1", 0.2F},     {"1.5E+2", 150.0F},
      {"1.5e-2", 0.015F},  {" -4E0 ", -4.0F},    {"3.4E38", 3.4E38F},  {"1E-60", 0.0F},    {"0.1", 0.1F},
      {"16777217", 16777216.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const TypedNumber n = convertTypedNumber(c.line);
    EXPECT_EQ(n.verdict, Verdict::Number);
    EXPECT_EQ(n.value, c.value);
  }
}

// Spaces are accepted at the ends but not inside, and a tab is refused even at the end. An
// exponent needs digits before and after its letter.
TEST(TypedNumber, RefusedForms) {
  for (const char* line : {"12x", "abc", "1 2", ".", "-", "+ 5", "1E", "1E+", "1.2.3", "E5", "5-", "--5", "1,5",
                           "3\t", "&H10", "12%"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(convertTypedNumber(line).verdict, Verdict::Redo);
  }
}

// 1D999 exceeds double precision as well, and must still give Overflow rather than Redo.
TEST(TypedNumber, BeyondSinglePrecisionIsOverflow) {
  for (const char* line : {"3.5E38", "1E39", "-1E39", "1D999", "99999999999999999999999999999999999999999"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(convertTypedNumber(line).verdict, Verdict::Overflow);
  }
  // The largest magnitude that still rounds to a finite single.
  EXPECT_EQ(convertTypedNumber("3.4028235E38").value, FLT_MAX);
}

}  // namespace
}  // namespace leaper::input
