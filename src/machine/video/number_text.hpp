// Numbers as text: the seven-digit form numbers are printed in, and formatted number fields.
#pragma once

#include <string>
#include <string_view>

namespace leaper::video {

// A number as printed: a leading space or minus sign, at most seven significant digits, the exponent form beyond.
std::string numberText(double x);
// What printUsing prints: the format's text up to its first "#" field, the number in that field (right-aligned,
// "%" before a number too wide for it), then the format's text up to the next field.
std::string usingText(std::string_view format, double number);

}  // namespace leaper::video
