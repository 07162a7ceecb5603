// Fuzzes the --clock option's reader: any text is refused or read as a time of day within the day, and the time
// written back in the long form reads as the same time.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/run/clock_option.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto t = leaper::platform::run::parseClockOption(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!t) return 0;
  if (t->hours < 0 || t->hours > 23 || t->minutes < 0 || t->minutes > 59 || t->seconds < 0 || t->seconds > 59 ||
      t->hundredths < 0 || t->hundredths > 99)
    __builtin_trap();
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", t->hours, t->minutes, t->seconds, t->hundredths);
  const auto again = leaper::platform::run::parseClockOption(text);
  if (!again || again->hours != t->hours || again->minutes != t->minutes || again->seconds != t->seconds ||
      again->hundredths != t->hundredths)
    __builtin_trap();
  return 0;
}
