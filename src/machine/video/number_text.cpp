// The printed forms of numbers: numberText (sign, up to seven significant digits) and the "#" fields of
// printUsing. The game's numbers are single precision, so both work on the value as a float.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "machine/files/run_error.hpp"
#include "machine/video/number_text.hpp"
#include "machine/video/text_output.hpp"

namespace leaper::video {
namespace {

constexpr float kWholeLimit = 1e7f;
constexpr int kSignificantDigits = 7;

// The number as the game holds it, a float. NaN, an infinity and a magnitude that rounds past the largest float
// have no single-precision form: they are an Overflow, for a field and for a number printed alone.
float singleOf(double number) {
  const auto value = static_cast<float>(number);
  if (!std::isfinite(value)) throw files::RunError(files::ErrorCode::Overflow, files::RaisePlace::NumberNotFinite);
  return value;
}

// The magnitude as seven significant decimal digits: value = digits x 10^(pointPosition - 7).
struct DecimalForm {
  std::string digits;
  int pointPosition = 1;  // how many of the digits stand before the decimal point (may be <= 0 or > 7)
};

// Every float has a finite decimal expansion, and with this many digits the C library writes it exactly. The
// seventh digit is then rounded by the first dropped digit alone, 5 or more rounding up; the library's own
// rounding would send an exact tie to the even digit instead.
constexpr int kExactDigits = 120;

DecimalForm sevenDigits(float magnitude) {
  char buffer[kExactDigits + 16];
  std::snprintf(buffer, sizeof buffer, "%.*e", kExactDigits, static_cast<double>(magnitude));
  const std::string text = buffer;  // d.ddd...de+XX
  DecimalForm form;
  form.digits = text.substr(0, 1) + text.substr(2, kSignificantDigits - 1);
  form.pointPosition = std::stoi(text.substr(text.find('e') + 1)) + 1;
  if (text[static_cast<std::size_t>(kSignificantDigits) + 1] >= '5') {
    int i = kSignificantDigits - 1;
    for (; i >= 0 && form.digits[static_cast<std::size_t>(i)] == '9'; --i) form.digits[static_cast<std::size_t>(i)] = '0';
    if (i >= 0) {
      ++form.digits[static_cast<std::size_t>(i)];
    } else {
      form.digits.front() = '1';
      ++form.pointPosition;
    }
  }
  return form;
}

// Rounds the seven-digit form to `decimals` places, a dropped first digit of 5 or more rounding up (away from
// zero, since this is the magnitude). Returns the whole part (without leading zeros, "0" when empty) and the
// fraction digits.
std::pair<std::string, std::string> roundedParts(const DecimalForm& form, int decimals) {
  const int keep = form.pointPosition + decimals;  // digits that survive
  std::string kept;
  if (keep >= kSignificantDigits) {
    kept = form.digits + std::string(static_cast<std::size_t>(keep - kSignificantDigits), '0');
  } else if (keep >= 0) {
    kept = form.digits.substr(0, static_cast<std::size_t>(keep));
    if (form.digits[static_cast<std::size_t>(keep)] >= '5') {
      int i = keep - 1;
      for (; i >= 0 && kept[static_cast<std::size_t>(i)] == '9'; --i) kept[static_cast<std::size_t>(i)] = '0';
      if (i >= 0)
        ++kept[static_cast<std::size_t>(i)];
      else
        kept.insert(kept.begin(), '1');
    }
  }
  if (static_cast<int>(kept.size()) < decimals)
    kept.insert(0, static_cast<std::size_t>(decimals) - kept.size(), '0');
  std::string whole = kept.substr(0, kept.size() - static_cast<std::size_t>(decimals));
  std::string fraction = kept.substr(kept.size() - static_cast<std::size_t>(decimals));
  const auto firstDigit = whole.find_first_not_of('0');
  whole = firstDigit == std::string::npos ? "0" : whole.substr(firstDigit);
  return {whole, fraction};
}

// A numeric field of a format: a run of '#' with at most one '.' among them, holding at least one '#'.
struct Field {
  std::size_t start = std::string_view::npos;
  std::size_t end = std::string_view::npos;
  int decimals = 0;
};

Field findField(std::string_view format, std::size_t from) {
  for (std::size_t i = from; i < format.size(); ++i) {
    const bool opens = format[i] == '#' || (format[i] == '.' && i + 1 < format.size() && format[i + 1] == '#');
    if (!opens) continue;
    Field field{i, i, 0};
    bool point = false;
    std::size_t j = i;
    for (; j < format.size(); ++j) {
      if (format[j] == '#') {
        if (point) ++field.decimals;
      } else if (format[j] == '.' && !point) {
        point = true;
      } else {
        break;
      }
    }
    field.end = j;
    return field;
  }
  return {};
}

std::string fieldText(double number, const Field& field) {
  const float value = singleOf(number);
  auto [whole, fraction] = roundedParts(sevenDigits(std::fabs(value)), field.decimals);
  const bool zero = whole.find_first_not_of('0') == std::string::npos &&
                    fraction.find_first_not_of('0') == std::string::npos;
  const std::string sign = value < 0 && !zero ? "-" : "";
  const std::size_t width = field.end - field.start;
  const std::string tail = field.decimals > 0 ? "." + fraction : "";
  std::string text = sign + whole + tail;
  if (text.size() > width && whole == "0" && field.decimals > 0) text = sign + tail;
  if (text.size() > width) return "%" + text;
  return std::string(width - text.size(), ' ') + text;
}

}  // namespace

std::string numberText(double x) {
  const float value = singleOf(x);
  const float magnitude = std::fabs(value);
  const std::string sign = value < 0 ? "-" : " ";
  if (magnitude < kWholeLimit && magnitude == std::floor(magnitude))
    return sign + std::to_string(static_cast<long>(magnitude));

  const DecimalForm form = sevenDigits(magnitude);
  std::string digits = form.digits;
  digits.erase(digits.find_last_not_of('0') + 1);
  const int point = form.pointPosition;
  const auto length = static_cast<int>(digits.size());
  const int exponent = point - 1;
  if (exponent < -4 || exponent >= kSignificantDigits) {
    char power[16];
    std::snprintf(power, sizeof power, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    // Built by appending: GCC 12's overlap check misreads `"." + digits` here and fails the optimised build.
    std::string text = sign;
    text += digits.front();
    if (length > 1) {
      text += '.';
      text.append(digits, 1);
    }
    return text + power;
  }
  if (point <= 0) return sign + "." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  if (point >= length) return sign + digits + std::string(static_cast<std::size_t>(point - length), '0');
  return sign + digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
}

std::string usingText(std::string_view format, double number) {
  const Field field = findField(format, 0);
  if (field.start == std::string_view::npos) throw files::RunError(files::ErrorCode::IllegalFunctionCall, files::RaisePlace::UsingWithoutField);
  const Field next = findField(format, field.end);
  const std::size_t stop = next.start == std::string_view::npos ? format.size() : next.start;
  return std::string(format.substr(0, field.start)) + fieldText(number, field) +
         std::string(format.substr(field.end, stop - field.end));
}

}  // namespace leaper::video
