// The window's statistics.
#include "platform/sdl/window_stats.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace leaper::platform::sdl {
namespace {

std::string millisecondsText(machine::Nanos t) {
  // Fractions of a microsecond are dropped before formatting: 1,234,567 ns become 1234
  // microseconds and print as 1.23 ms.
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(t).count();
  char text[32];
  std::snprintf(text, sizeof text, "%.2f ms", static_cast<double>(micros) / 1000.0);
  return text;
}

}  // namespace

void printWindowStats(const SdlVideo& video, const live::FlashKeeper& flashes,
                      const std::optional<std::string>& audioReport) {
  // This is a copy, as sorting needs one: the video's own list stays in the order of presentation.
  auto times = video.frameTimes();
  std::sort(times.begin(), times.end());
  std::fprintf(stderr, "leaper: %s\n", video.describe().c_str());
  if (!times.empty()) {
    // With 200 frames this is index 198, with a single frame index 0. The empty list is excluded
    // above, since `times.size() - 1` would wrap round.
    const auto p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    std::fprintf(stderr, "leaper: %zu frames presented; conversion and presentation median %s, 99th percentile %s\n",
                 times.size(), millisecondsText(times[times.size() / 2]).c_str(), millisecondsText(p99).c_str());
  }
  std::fprintf(stderr, "leaper: %ld screens that were taken back at once shown for a frame, %ld dropped\n",
               flashes.shown(), flashes.dropped());
  if (audioReport) std::fprintf(stderr, "leaper: %s\n", audioReport->c_str());
}

}  // namespace leaper::platform::sdl
