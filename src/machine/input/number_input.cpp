// Typed numbers: reading a line as one single-precision number, and asking again until it is one.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "machine/input/line_editor.hpp"
#include "machine/input/number_input.hpp"
#include "machine/machine.hpp"

namespace leaper::input {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Single precision rounds every magnitude from 2^128 - 2^103 up to infinity.
const double kSingleOverflow = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);

struct Scanner {
  std::string_view text;
  std::size_t at = 0;

  bool atEnd() const { return at >= text.size(); }
  char peek() const { return atEnd() ? '\0' : text[at]; }
  void skipSpaces() {
    while (peek() == ' ') ++at;
  }
  bool accept(char a, char b) {
    if (atEnd() || (text[at] != a && text[at] != b)) return false;
    ++at;
    return true;
  }
  std::size_t digits() {
    const std::size_t from = at;
    while (isDigit(peek())) ++at;
    return at - from;
  }
};

}  // namespace

TypedNumber convertTypedNumber(std::string_view line) {
  Scanner s{line};
  s.skipSpaces();
  if (s.atEnd()) return {};

  std::string number;  // the accepted part, in the form strtod reads
  const std::size_t start = s.at;
  s.accept('+', '-');
  std::size_t mantissaDigits = s.digits();
  if (s.accept('.', '.')) mantissaDigits += s.digits();
  if (mantissaDigits == 0) return {TypedNumber::Verdict::Redo};
  number.assign(line.substr(start, s.at - start));

  // An exponent counts only when digits follow its letter and sign; otherwise the letter is left over.
  const std::size_t beforeExponent = s.at;
  if (s.accept('E', 'e') || s.accept('D', 'd')) {
    const std::size_t signAt = s.at;
    s.accept('+', '-');
    if (s.digits() > 0) {
      number += 'e';
      number.append(line.substr(signAt, s.at - signAt));
    } else {
      s.at = beforeExponent;
    }
  }

  s.skipSpaces();
  if (!s.atEnd()) return {TypedNumber::Verdict::Redo};

  const double value = std::strtod(number.c_str(), nullptr);
  if (std::fabs(value) >= kSingleOverflow) return {TypedNumber::Verdict::Overflow};
  return {TypedNumber::Verdict::Number, static_cast<float>(value)};
}

double inputNumber(machine::Machine& m, std::string_view prompt, bool noQuestionMark, bool stayOnLine) {
  for (;;) {
    const TypedNumber typed = convertTypedNumber(inputLine(m, prompt, noQuestionMark, stayOnLine));
    if (typed.verdict == TypedNumber::Verdict::Number) return static_cast<double>(typed.value);
    if (m.text.column != 1) video::printLineEnd(m);
    if (typed.verdict == TypedNumber::Verdict::Overflow) video::printText(m, "Overflow", video::LineEnding::LineEnd);
    video::printText(m, "?Redo from start", video::LineEnding::LineEnd);
  }
}

}  // namespace leaper::input
