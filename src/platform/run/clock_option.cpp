// Reading the --clock option's time of day.
#include "platform/run/clock_option.hpp"

namespace leaper::platform::run {

std::optional<machine::TimeOfDay> parseClockOption(std::string_view text) {
  // The length is settled first, as the indexing below relies on it: field(9) reads characters 9
  // and 10, which only the 11-character form has.
  if (text.size() != 8 && text.size() != 11) return std::nullopt;
  auto field = [&](std::size_t at) -> int {
    const char a = text[at], b = text[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
    return (a - '0') * 10 + (b - '0');
  };
  if (text[2] != ':' || text[5] != ':' || (text.size() == 11 && text[8] != '.')) return std::nullopt;
  machine::TimeOfDay t{field(0), field(3), field(6), text.size() == 11 ? field(9) : 0};
  // A field with a non-digit came back as -1. Hundredths need no upper check, since two digits
  // reach 99 at most.
  if (t.hours < 0 || t.minutes < 0 || t.seconds < 0 || t.hundredths < 0) return std::nullopt;
  if (t.hours > 23 || t.minutes > 59 || t.seconds > 59) return std::nullopt;
  return t;
}

}  // namespace leaper::platform::run
