// The tone timeline of a long run: without a WAV file to write, entries that ended long ago are let go.
#include <gtest/gtest.h>

#include <vector>

#include "machine/sound/tone_timeline.hpp"

namespace leaper::sound {
namespace {

using namespace std::chrono_literals;

// Ten minutes of 50 ms tones back to back.
void fill(ToneTimeline& timeline) {
  for (Nanos t{0}; t < 10min; t += 50ms) timeline.add({t, t + 50ms, 440});
}

TEST(ToneHistory, IsKeptWholeByDefault) {
  ToneTimeline timeline;
  fill(timeline);
  EXPECT_EQ(timeline.entries().size(), 12000U);
  EXPECT_EQ(timeline.entries().front().start, Nanos{0});
}

TEST(ToneHistory, WithoutItOnlyTheLastMinutesStayAndTheyStillSound) {
  ToneTimeline kept;
  ToneTimeline pruned;
  pruned.keepHistory(false);
  fill(kept);
  fill(pruned);
  const auto entries = pruned.entries();
  EXPECT_LE(entries.size(), 4096U);
  EXPECT_GT(entries.front().start, 5min);
  EXPECT_EQ(entries.back().end, 10min);

  // The recent past renders exactly as with the whole history.
  std::vector<float> a(4800), b(4800);
  kept.render(10min - 100ms, 48000, a);
  pruned.render(10min - 100ms, 48000, b);
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace leaper::sound
