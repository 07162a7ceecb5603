// Fuzzes the reading of a typed number: any line is a number, a line to type again or an overflow, never
// anything worse; a number is finite, and its printed form reads back as a number within the seven digits it
// shows (not always as the same float: seven digits do not tell every pair of neighbouring floats apart).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "machine/input/number_input.hpp"
#include "machine/video/number_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using leaper::input::TypedNumber;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const TypedNumber typed = leaper::input::convertTypedNumber(line);
  if (typed.verdict != TypedNumber::Verdict::Number) return 0;
  if (!std::isfinite(typed.value)) __builtin_trap();
  const std::string printed = leaper::video::numberText(typed.value);
  const TypedNumber again = leaper::input::convertTypedNumber(printed);
  if (again.verdict != TypedNumber::Verdict::Number) __builtin_trap();
  const float near = std::max(std::fabs(typed.value) * 1e-6F, std::numeric_limits<float>::denorm_min());
  if (std::fabs(again.value - typed.value) > near) __builtin_trap();
  return 0;
}
