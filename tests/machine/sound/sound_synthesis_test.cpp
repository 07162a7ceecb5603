// The synthesis: pitch, silence, band limiting, phase continuity between tones, independence from how the
// output is cut into blocks, and rendering on another thread while tones are queued.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "machine/sound/music_string.hpp"
#include "support/headless_machine.hpp"

namespace leaper::sound {
namespace {

using testing::HeadlessMachine;
using namespace std::chrono_literals;

constexpr int kRate = 48000;

std::vector<float> renderSpan(const ToneTimeline& t, Nanos start, std::size_t samples) {
  std::vector<float> out(samples, 1.0F);
  t.render(start, kRate, out);
  return out;
}

// Sample indexes where the sign changes from negative to non-negative or back.
std::vector<std::size_t> signChanges(const std::vector<float>& s) {
  std::vector<std::size_t> at;
  for (std::size_t i = 1; i < s.size(); ++i)
    if ((s[i - 1] < 0.0F) != (s[i] < 0.0F)) at.push_back(i);
  return at;
}

// The amplitude of one frequency in the signal (Hann window, normalised so a sine of amplitude a gives a).
double amplitudeAt(const std::vector<float>& s, double hertz) {
  double re = 0.0;
  double im = 0.0;
  double windowSum = 0.0;
  const auto n = static_cast<double>(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / n);
    const double phase = 2.0 * std::numbers::pi * hertz * static_cast<double>(i) / kRate;
    re += w * s[i] * std::cos(phase);
    im += w * s[i] * std::sin(phase);
    windowSum += w;
  }
  return 2.0 * std::hypot(re, im) / windowSum;
}

TEST(ToneSynthesis, EmptyAndSilentTimelinesRenderZeros) {
  ToneTimeline t;
  for (float v : renderSpan(t, 0ns, 1000)) EXPECT_EQ(v, 0.0F);
  t.add({0ns, 100ms, 0});
  t.add({100ms, 200ms, 30000});  // above half the sample rate: nothing to hear, nothing to alias
  for (float v : renderSpan(t, 0ns, 9600)) ASSERT_EQ(v, 0.0F);
}

TEST(ToneSynthesis, SquareWaveAtTheTimerFrequency) {
  ToneTimeline t;
  t.add({0ns, 1s, 440});
  const auto s = renderSpan(t, 0ns, kRate);
  const auto changes = signChanges(s);
  ASSERT_GE(changes.size(), 2U);
  const double measured = static_cast<double>(changes.size() - 1) / 2.0 /
                          (static_cast<double>(changes.back() - changes.front()) / kRate);
  // 1193180 / floor(1193180 / 440) = 440.12 Hz
  EXPECT_NEAR(measured, 1193180.0 / 2711.0, 0.05);
  EXPECT_NEAR(amplitudeAt(s, 1193180.0 / 2711.0), 0.5 * 4.0 / std::numbers::pi, 0.02);
}

TEST(ToneSynthesis, HighNotesDoNotAlias) {
  // 4186.6 Hz: its 7th to 13th harmonics lie above half the sample rate and would fold back (the 11th, 46053 Hz,
  // to 1947 Hz) at 1/7 to 1/13 of the fundamental if the steps were not smoothed.
  ToneTimeline t;
  t.add({0ns, 1s, 4186});
  const auto s = renderSpan(t, 0ns, kRate);
  const double f = 1193180.0 / 285.0;
  const double fundamental = amplitudeAt(s, f);
  EXPECT_GT(fundamental, 0.5);
  for (int harmonic : {7, 9, 11, 13}) {
    double folded = std::fmod(harmonic * f, kRate);
    if (folded > kRate / 2.0) folded = kRate - folded;
    SCOPED_TRACE(harmonic);
    EXPECT_LT(amplitudeAt(s, folded), fundamental * 0.01) << "folded to " << folded << " Hz";
  }
}

TEST(ToneSynthesis, ConsecutiveTonesContinueThePhase) {
  HeadlessMachine hm;
  playTone(hm.machine, 400, 0.5);
  playTone(hm.machine, 600, 1);
  const auto s = renderSpan(hm.machine.sound.timeline, 0ns, 4000);
  const auto endSample = static_cast<std::size_t>(toneUnitsToNanos(48).count() * kRate / 1000000000);
  const std::vector<float> sounding(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(endSample) - 20);
  const auto changes = signChanges(sounding);
  ASSERT_GT(changes.size(), 20U);
  // Every half period lasts at least that of 600 Hz (40 samples), less a sample for the sampling: a cut-short
  // half period at the join would be a click.
  for (std::size_t i = 1; i < changes.size(); ++i) EXPECT_GE(changes[i] - changes[i - 1], 39U) << "at " << changes[i];
  // No silence at the join or anywhere in the two tones: every stretch of 10 samples reaches near full level.
  for (std::size_t i = 20; i + 30 < endSample; ++i) {
    float peak = 0.0F;
    for (std::size_t k = i; k < i + 10; ++k) peak = std::max(peak, std::abs(s[k]));
    ASSERT_GT(peak, 0.4F) << "quiet at " << i;
  }
  // Silence after the end, once the smoothing of the last step has died out.
  for (std::size_t i = endSample + 20; i < s.size(); ++i) ASSERT_EQ(s[i], 0.0F);
}

TEST(ToneSynthesis, BlocksRenderTheSameAsOneSpan) {
  HeadlessMachine hm;
  playMusic(hm.machine, "T200L16CDEFGABO5C");
  const ToneTimeline& t = hm.machine.sound.timeline;
  const auto whole = renderSpan(t, 0ns, kRate);
  // 480 samples are exactly 10 ms.
  for (std::size_t first = 0; first < whole.size(); first += 480) {
    const auto block = renderSpan(t, Nanos{static_cast<std::int64_t>(first) * 1000000000 / kRate}, 480);
    for (std::size_t i = 0; i < block.size(); ++i) ASSERT_NEAR(block[i], whole[first + i], 1e-5) << first + i;
  }
}

TEST(ToneSynthesis, RenderCanStartInsideATone) {
  ToneTimeline t;
  t.add({0ns, 10s, 1000});
  const auto s = renderSpan(t, 9s, kRate * 2);
  EXPECT_GT(std::abs(s[0]), 0.2F);
  EXPECT_EQ(s[kRate + 20], 0.0F);
}

TEST(SoundCrossThread, RenderingWhileTheGameQueuesAndStops) {
  HeadlessMachine hm;
  std::atomic<bool> done{false};
  std::atomic<long> blocks{0};
  std::thread audio([&] {
    std::vector<float> buffer(256);
    Nanos at{0};
    while (!done.load()) {
      hm.machine.sound.timeline.render(at, kRate, buffer);
      at += Nanos{256 * 1000000000LL / kRate};
      blocks.fetch_add(1);
    }
  });
  for (int i = 0; i < 300; ++i) {
    playTone(hm.machine, 300 + i, 0.1);
    if (i % 50 == 49) playTone(hm.machine, 300, 0);
  }
  playMusic(hm.machine, "MBL64CDEFGAB");
  stopSound(hm.machine);
  while (blocks.load() < 10) std::this_thread::yield();
  done.store(true);
  audio.join();
  EXPECT_EQ(hm.machine.sound.timeline.lastEnd(), hm.platform.clock());
}

}  // namespace
}  // namespace leaper::sound
