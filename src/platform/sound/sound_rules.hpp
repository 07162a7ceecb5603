// The rules every sound output keeps alike: when a closed output opens for a tone and how far back it plays it
// from, when silence closes it, how small a jump of a stream's times is worth making, and how the timeline's mono
// samples become the output's, at the loudness chosen. Free of any sound library.
#pragma once

#include <algorithm>
#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>

namespace leaper::platform::sound {

// ---- opening and closing

// A tone that ended at most this long before a closed output looks is still played, whole: an output opened at
// `now` plays from earliestStart(now) on.
inline constexpr std::chrono::nanoseconds kLateStartAtMost = std::chrono::milliseconds(50);
// Silence this long, once the last tone has been heard, closes an output (an open one streams silence to the
// sound server all the time); the next tone opens it again.
inline constexpr std::chrono::nanoseconds kIdleClose = std::chrono::milliseconds(500);

inline std::chrono::nanoseconds earliestStart(std::chrono::nanoseconds now) { return now - kLateStartAtMost; }

// Whether a closed output opens at `now`, the timeline's last entry ending at `lastEnd`: a tone sounds, or
// sounded less than kLateStartAtMost ago.
inline bool opensFor(std::chrono::nanoseconds lastEnd, std::chrono::nanoseconds now) {
  return lastEnd > earliestStart(now);
}

// When an open output closes: kIdleClose after the timeline's last entry, ending at `lastEnd`, is heard (`heardAfter`
// after its time, as far as the output's samples lie behind the clock).
inline std::chrono::nanoseconds closesAt(std::chrono::nanoseconds lastEnd, std::chrono::nanoseconds heardAfter) {
  return lastEnd + heardAfter + kIdleClose;
}

// ---- jumps of a stream's times

// The smallest jump of a stream's times worth making, by what the stream keeps its place against. The device's
// pace (AudioClock) follows its earliest requests at once and its later ones only slowly, so it is steady and a
// millisecond is enough. The server's word on what it plays (AheadStream) is taken afresh each time it comes and is
// good to a fraction of a millisecond only: a step smaller than two would jump back and forth.
inline constexpr std::chrono::nanoseconds kSmallestJumpOnPace = std::chrono::milliseconds(1);
inline constexpr std::chrono::nanoseconds kSmallestJumpOnServerWord = std::chrono::milliseconds(2);

// ---- the samples

// Loudness 0-100 on a square law, so that the scale sounds even: 50 is a quarter of the full amplitude. A volume
// outside the scale counts as its nearer end.
inline float loudnessGain(int volume) {
  const float v = static_cast<float>(std::clamp(volume, 0, 100)) / 100.0F;
  return v * v;
}

// The output's frames from the timeline's mono samples: each sample at the loudness `gain`, within full scale, the
// same in every one of `channels` (at least one), as floats or as 16-bit numbers (full scale 32767, halves rounded
// away from zero). The timeline's samples at a loudness of the scale stay well within full scale; the clip guards
// a 16-bit output against wrapping round. With one channel `out` may be the mono samples themselves.
template <typename Sample>
  requires std::same_as<Sample, float> || std::same_as<Sample, std::int16_t>
void spreadToChannels(std::span<const float> mono, float gain, int channels, Sample* out) {
  const auto perFrame = static_cast<std::size_t>(std::max(channels, 1));
  for (std::size_t i = 0; i < mono.size(); ++i) {
    const float level = std::clamp(mono[i] * gain, -1.0F, 1.0F);
    Sample v;
    if constexpr (std::same_as<Sample, float>) {
      v = level;
    } else {
      const float scaled = level * 32767.0F;
      v = static_cast<std::int16_t>(scaled < 0.0F ? scaled - 0.5F : scaled + 0.5F);
    }
    for (std::size_t c = 0; c < perFrame; ++c) out[i * perFrame + c] = v;
  }
}

}  // namespace leaper::platform::sound
