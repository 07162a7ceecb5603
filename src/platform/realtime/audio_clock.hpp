// The platform time of the audio output's samples. The device asks for blocks of samples at its own pace; the
// time of each block's first sample comes from a running sample count anchored to the platform clock, so that
// consecutive blocks join without a gap, while the anchor is moved gently whenever the device's clock and the
// platform clock drift apart by more than a few milliseconds. Free of SDL so that it can be tested.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace leaper::platform::realtime {

class AudioClock {
 public:
  using Nanos = std::chrono::nanoseconds;

  // Smoothed drift beyond which the anchor starts to move, and where it stops.
  static constexpr Nanos kDriftLimit = std::chrono::milliseconds(2);
  static constexpr Nanos kDriftSettled = std::chrono::microseconds(500);
  // An error this large (the device stalled, or the clock jumped) is not followed gently: it re-anchors.
  static constexpr Nanos kResync = std::chrono::milliseconds(60);

  // A block must end before the platform time at which it is asked for, so that every tone the game has started
  // by then is heard from its first sample: blocks lie one block plus a margin for the drift and the callback's
  // own lateness behind the clock.
  static constexpr Nanos kLeadMargin = kDriftLimit + std::chrono::milliseconds(1);

  AudioClock(int sampleRate, int blockFrames)
      : rate_(sampleRate), lead_(samplesToNanos(blockFrames) + kLeadMargin) {}

  // How far behind the platform clock the samples lie: the part of the output latency that is ours.
  Nanos lead() const { return lead_; }

  // The first block starts at `at` rather than where the clock puts it (a device opened for a tone that is due
  // already starts with the tone's first sample); the lag is then made up gently, or by a re-anchor when large.
  void startAt(Nanos at) {
    anchored_ = true;
    anchor_ = at;
    samples_ = 0;
    smoothed_ = 0;
    correcting_ = false;
  }

  // The platform time of the first sample of a block of `frames` samples asked for at platform time `now`.
  Nanos blockStart(Nanos now, int frames) {
    const Nanos expected = now - lead_;
    if (!anchored_) reanchor(expected);
    Nanos start = anchor_ + samplesToNanos(samples_);
    const Nanos error = expected - start;
    if (std::abs(error.count()) > kResync.count()) {
      reanchor(expected);
      start = expected;
    } else {
      smoothed_ += (static_cast<double>(error.count()) - smoothed_) / kSmoothing;
      if (std::abs(smoothed_) > static_cast<double>(kDriftLimit.count())) correcting_ = true;
      if (std::abs(smoothed_) < static_cast<double>(kDriftSettled.count())) correcting_ = false;
      if (correcting_) {
        // At most an eighth of a block per block: a slight change of rate, never a jump.
        const double most = static_cast<double>(samplesToNanos(frames).count()) / 8.0;
        double step = smoothed_ / 16.0;
        if (step > most) step = most;
        if (step < -most) step = -most;
        const Nanos shift{static_cast<std::int64_t>(step)};
        anchor_ += shift;
        start += shift;
        smoothed_ -= static_cast<double>(shift.count());
      }
    }
    samples_ += frames;
    return start;
  }

  // How far the sample clock stands from where the platform clock puts it (smoothed), and how often it had to
  // re-anchor: for the statistics.
  Nanos drift() const { return Nanos{static_cast<std::int64_t>(smoothed_)}; }
  int resyncs() const { return resyncs_; }

 private:
  static constexpr double kSmoothing = 32.0;

  Nanos samplesToNanos(std::int64_t samples) const {
    const std::int64_t whole = samples / rate_;
    const std::int64_t part = samples % rate_;
    return Nanos{whole * 1'000'000'000 + part * 1'000'000'000 / rate_};
  }

  void reanchor(Nanos at) {
    if (anchored_) ++resyncs_;
    anchored_ = true;
    anchor_ = at;
    samples_ = 0;
    smoothed_ = 0;
    correcting_ = false;
  }

  int rate_;
  Nanos lead_;
  bool anchored_ = false;
  Nanos anchor_{0};
  std::int64_t samples_ = 0;
  double smoothed_ = 0;
  bool correcting_ = false;
  int resyncs_ = 0;
};

}  // namespace leaper::platform::realtime
