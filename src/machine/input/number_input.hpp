// Typed numbers: a line read as one single-precision number, asked again until it is one.
#pragma once

#include <string_view>

namespace leaper::machine {
class Machine;
}

namespace leaper::input {

// As inputLine, then converts the line to one single-precision number, asking again until it succeeds.
double inputNumber(machine::Machine& m, std::string_view prompt, bool noQuestionMark, bool stayOnLine = false);

// How a typed line reads as a number.
struct TypedNumber {
  enum class Verdict { Number, Redo, Overflow };
  Verdict verdict = Verdict::Number;
  float value = 0.0F;
};
// Spaces, an optional sign, digits with an optional point, an optional exponent (E or D, optional sign,
// digits), spaces. A blank line is 0; anything else is Redo; a value beyond single precision is Overflow.
TypedNumber convertTypedNumber(std::string_view line);

}  // namespace leaper::input
