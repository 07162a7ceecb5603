// The rules every sound output shares: where the opening and closing for silence fall, the loudness scale, and the
// samples an output is handed (the gain, the clip at full scale, 16-bit rounding, every channel alike).
#include "platform/sound/sound_rules.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace leaper::platform::sound {
namespace {

using Nanos = std::chrono::nanoseconds;
using namespace std::chrono_literals;

TEST(SoundRules, AClosedOutputOpensForAToneThatSoundsOrEndedLessThanFiftyMillisecondsAgo) {
  struct Case {
    Nanos lastEndFromNow;
    bool opens;
  };
  const Nanos now = 10s;
  // The 50 ms limit is exclusive: a tone that ended exactly 50 ms before now no longer opens the
  // output, while one that ended a nanosecond later still does. Positive offsets are tones still
  // to end.
  for (const Case& c : {Case{300ms, true}, Case{0ns, true}, Case{-50ms + 1ns, true}, Case{-50ms, false},
                        Case{-2s, false}}) {
    SCOPED_TRACE("last end " + std::to_string(c.lastEndFromNow.count()) + " ns from now");
    EXPECT_EQ(opensFor(now + c.lastEndFromNow, now), c.opens);
  }
}

TEST(SoundRules, AnOpenOutputClosesHalfASecondAfterTheLastToneIsHeard) {
  struct Case {
    Nanos heardAfter;
    Nanos now;
    bool closed;
  };
  const Nanos lastEnd = 3s;
  // With 8 ms until the tone is heard, closing falls at 3 s + 8 ms + 500 ms = 3.508 s, and that
  // instant already counts as closed. A delay of 9 ms moves it to 3.509 s, so 3.508 s is still
  // open.
  for (const Case& c : {Case{8ms, 3s + 508ms - 1ns, false}, Case{8ms, 3s + 508ms, true},
                        Case{0ns, 3s + 500ms, true}, Case{9ms, 3s + 508ms, false}}) {
    SCOPED_TRACE("heard after " + std::to_string(c.heardAfter.count()) + " ns, at " + std::to_string(c.now.count()));
    EXPECT_EQ(closesAt(lastEnd, c.heardAfter) <= c.now, c.closed);
  }
}

TEST(SoundRules, LoudnessRisesOnASquareLawAndStaysWithinTheScale) {
  struct Case {
    int volume;
    float gain;
  };
  // Volume 50 gives (50/100) squared = 0.25. Clamping must come before squaring, or -7 would give
  // a small positive gain instead of silence.
  for (const Case& c : {Case{0, 0.0F}, Case{50, 0.25F}, Case{100, 1.0F}, Case{-7, 0.0F}, Case{250, 1.0F}}) {
    SCOPED_TRACE("volume " + std::to_string(c.volume));
    EXPECT_FLOAT_EQ(loudnessGain(c.volume), c.gain);
  }
}

TEST(SoundRules, SixteenBitSamplesRoundHalvesAwayFromZeroAndClipAtFullScaleInEveryChannel) {
  struct Case {
    const char* name;
    std::vector<float> mono;
    float gain;
    int channels;
    std::vector<std::int16_t> out;
  };
  // Full scale is 32767 on both sides, so -1.0 gives -32767 and never -32768. 0.5 becomes 16383.5
  // and rounds to 16384; 0.25 becomes 8191.75 and rounds to 8192.
  const std::vector<Case> cases = {
      {"halves away from zero", {0.5F, -0.5F}, 1.0F, 1, {16384, -16384}},
      {"below a half toward zero", {0.00001F, -0.00001F}, 1.0F, 1, {0, 0}},
      {"at the gain", {1.0F, -1.0F}, 0.25F, 1, {8192, -8192}},
      {"clipped at full scale", {1.5F, -1.5F, 1.0F}, 1.0F, 1, {32767, -32767, 32767}},
      {"every channel alike", {0.5F, -1.0F}, 1.0F, 3, {16384, 16384, 16384, -32767, -32767, -32767}},
      {"no channels count as one", {0.5F}, 1.0F, 0, {16384}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The filler 1234 matches no expected sample, so a slot left unwritten fails the comparison.
    std::vector<std::int16_t> out(c.out.size(), 1234);
    spreadToChannels(std::span<const float>(c.mono), c.gain, c.channels, out.data());
    EXPECT_EQ(out, c.out);
  }
}

TEST(SoundRules, FloatSamplesAreTheGainedMonoSamplesClippedInEveryChannel) {
  const std::vector<float> mono = {0.8F, -0.4F, 3.0F};
  std::vector<float> stereo(6, 9.0F);
  spreadToChannels(std::span<const float>(mono), 0.25F, 2, stereo.data());
  // The gain applies before the clip: 3.0 * 0.25 = 0.75, where clipping first would give 0.25.
  // Scaling by a power of two is exact, so plain equality holds.
  EXPECT_EQ(stereo, (std::vector<float>{0.2F, 0.2F, -0.1F, -0.1F, 0.75F, 0.75F}));
  std::vector<float> inPlace = {0.8F, -0.4F, 3.0F};
  // Input and output may be the same buffer when there is one channel.
  spreadToChannels(std::span<const float>(inPlace), 1.0F, 1, inPlace.data());
  EXPECT_EQ(inPlace, (std::vector<float>{0.8F, -0.4F, 1.0F}));
}

}  // namespace
}  // namespace leaper::platform::sound
