// The platform time of the audio output's samples. The device asks for blocks of samples at its own pace; the
// stream of samples runs at exactly the device's rate, each block joining the last, for as long as anything
// sounds, so that no tone changes pitch. Only where the stream is silent may it jump: to where the device's pace
// puts it (one lead behind the clock), or back to the start of a tone that came after the silence around it had
// been rendered (a device just opened, a tone the game started a moment behind what was rendered), so that every
// tone is heard from its first sample. A jump forward never passes the frontier (what the game may still add
// a tone to). Free of SDL so that it can be tested.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/sound/frame_time.hpp"
#include "platform/sound/sound_rules.hpp"
#include "machine/sound/tone_timeline.hpp"

namespace leaper::platform::sound {

class AudioClock {
 public:
  using Nanos = std::chrono::nanoseconds;

  // A tone of the timeline, as far as the clock needs it.
  struct Tone {
    Nanos start;
    Nanos end;
  };
  // The first tone that has not ended by a time (nullopt when there is none).
  using FirstTone = std::function<std::optional<Tone>(Nanos)>;

  // Block requests whose pace jumps by this much (the device stalled, the clock jumped) start the pace afresh.
  static constexpr Nanos kResync = std::chrono::milliseconds(100);
  // A stream this far from its place moves even while it sounds.
  static constexpr Nanos kForceJump = std::chrono::milliseconds(250);

  // `lead`: how far behind the clock a block's first sample lies; `reach`: how far the synthesis smooths a tone's
  // edges to either side (the stream is silent at a point only that far from every tone).
  AudioClock(int sampleRate, Nanos lead, Nanos reach) : rate_(sampleRate), lead_(lead), reach_(reach) {}

  Nanos lead() const { return lead_; }
  // A block is settled once the frontier has passed its end by this much (a tone's smoothing begins before it).
  Nanos reach() const { return reach_; }

  // The margin a block's samples keep behind the part of the timeline they wait for: it covers callbacks that come
  // early against the device's pace and the game's work between waits (with less, a callback now and then waits
  // for the game in vain and a tone starts late).
  static constexpr Nanos kLeadMargin = std::chrono::milliseconds(3);
  // For an output that waits for the frontier: samples half a block and the margin behind the clock, so that a
  // block reaches at most half a block past its request, which the game settles within half a block and a little
  // more.
  static Nanos leadWithWaits(Nanos block) { return block / 2 + kLeadMargin; }
  // For an output that cannot wait (the page's worklet): a whole block and the margin behind the clock, so that a
  // block holds only what the game has settled.
  static Nanos leadWithoutWaits(Nanos block) { return block + kLeadMargin; }
  static Nanos longestWait(Nanos block) { return block / 2 + std::chrono::milliseconds(2); }

  // A device (re)opened: the stream starts afresh, no later than `at` if a tone is there.
  void startFrom(Nanos at) {
    paced_ = false;
    deviceSamples_ = 0;
    started_ = false;
    startFrom_ = at;
    heard_ = Nanos{0};
    tailSilent_ = true;
  }

  // The platform time of the first sample of the next block of `frames` samples, asked for at platform time
  // `now`, with the frontier standing at `frontier`.
  Nanos blockStart(Nanos now, int frames, Nanos frontier, const FirstTone& firstTone) {
    // The device's pace follows its earliest requests at once and its later ones only slowly: a request comes
    // late when the thread that makes it was kept waiting, never early.
    const Nanos device = now - samplesToNanos(deviceSamples_);
    const bool fresh = !paced_ || device - pace_ > kResync || pace_ - device > kResync;
    if (fresh && paced_) ++resyncs_;
    if (fresh || device < pace_) {
      pace_ = device;
      paced_ = true;
    } else {
      pace_ += (device - pace_) / kRise;
    }
    const Nanos desired = pace_ + samplesToNanos(deviceSamples_) - lead_;
    const Nanos here = started_ ? anchor_ + samplesToNanos(sinceAnchor_) : std::min(startFrom_, desired);
    Nanos start = here;
    if (!started_ || tailSilent_) {
      const auto tone = firstTone(here - reach_);
      Nanos target = desired;
      if (tone && tone->start - reach_ < here) {
        // A tone that came after the silence around it had been rendered: played from its start.
        target = tone->start - reach_;
      } else {
        // Forward only through what is settled, back only to where the last sound heard has died away, and
        // never past the next tone's beginning.
        if (target > here) target = std::max(here, std::min(target, frontier - reach_));
        if (target < here && started_) target = std::min(here, std::max(target, heard_));
        if (tone && tone->start - reach_ < target) target = tone->start - reach_;
        // Small moves are not worth a jump (kSmallestJumpOnPace, sound_rules.hpp).
        if (started_ && std::chrono::abs(target - here) < kSmallestJumpOnPace) target = here;
      }
      start = target;
    } else if (std::chrono::abs(here - desired) > kForceJump) {
      start = desired;
    }
    if (!started_ || start != here) {
      if (started_) ++jumps_;
      anchor_ = start;
      sinceAnchor_ = 0;
      started_ = true;
    }
    sinceAnchor_ += frames;
    deviceSamples_ += frames;
    blockStart_ = start;
    blockEnd_ = anchor_ + samplesToNanos(sinceAnchor_);
    drift_ = start - desired;
    return start;
  }

  // The block just asked for has been rendered: whether the stream is silent at its end, as it stood then.
  void blockRendered(const FirstTone& firstTone) {
    const auto tone = firstTone(blockEnd_ - reach_);
    tailSilent_ = !tone || tone->start >= blockEnd_ + reach_;
    for (auto t = firstTone(blockStart_ - reach_); t && t->start < blockEnd_ + reach_; t = firstTone(t->end))
      heard_ = std::max(heard_, t->end + reach_);
  }

  // How far the last block stood from where the device's pace puts it (positive: later, nearer the clock), how
  // often the stream jumped in silence, and how often the pace started afresh: for the statistics.
  Nanos drift() const { return drift_; }
  int jumps() const { return jumps_; }
  int resyncs() const { return resyncs_; }

 private:
  static constexpr int kRise = 256;

  Nanos samplesToNanos(std::int64_t samples) const { return framesToNanos(samples, rate_); }

  int rate_;
  Nanos lead_;
  Nanos reach_;
  // The device's pace: the platform time at which it would have asked for its first sample, smoothed.
  bool paced_ = false;
  Nanos pace_{0};
  std::int64_t deviceSamples_ = 0;
  // The stream: its samples run on from the anchor; the end of the last block; whether it was silent there.
  bool started_ = false;
  Nanos startFrom_{0};
  Nanos anchor_{0};
  std::int64_t sinceAnchor_ = 0;
  Nanos blockStart_{0};
  Nanos blockEnd_{0};
  Nanos heard_{0};  // where the last sound rendered has died away
  bool tailSilent_ = true;
  Nanos drift_{0};
  int jumps_ = 0;
  int resyncs_ = 0;
};

// The tones of the timeline, as the clock asks for them.
inline AudioClock::FirstTone firstToneOf(const leaper::sound::ToneTimeline& timeline) {
  return [&timeline](AudioClock::Nanos at) -> std::optional<AudioClock::Tone> {
    const auto tone = timeline.firstToneEndingAfter(at);
    if (!tone) return std::nullopt;
    return AudioClock::Tone{tone->start, tone->end};
  };
}

}  // namespace leaper::platform::sound
