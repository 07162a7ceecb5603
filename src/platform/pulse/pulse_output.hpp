// Sound through the sound server's own client library, written far ahead and rewritten where the timeline
// changes (AheadStream): the stream is written 300 ms ahead, so our thread wakes a few dozen times a second, and the
// server reads only 4 ms ahead of what it plays, so a tone the game starts is heard 10 ms after the game's moment,
// whole, since the server takes the rewritten samples in place of those it holds. The stream is opened in the
// default output's own rate and channel layout. While the timeline has had nothing to play for a while the stream
// is closed (the connection to the server stays); it is opened again as soon as a tone is scheduled, starting a
// little before the tone (sound_rules.hpp). Everything the library is asked runs on the output's own thread; the
// game thread only wakes it, and the main thread never looks at it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/sound/ahead_stream.hpp"
#include "platform/sound/sound_output.hpp"

namespace leaper::sound {
class ToneTimeline;
}

namespace leaper::platform::pulse {

class PulseOutput final : public sound::SoundOutput {
 public:
  using Nanos = std::chrono::nanoseconds;
  // How far ahead of what is heard the stream is written. (The library's blocks of shared memory hold 64 KiB: in
  // stereo at 44.1 kHz, 370 ms of 16-bit samples, so a write of that much fits one, but 185 ms of floats, so it
  // takes two; a write is spread over as many blocks as it needs.)
  static constexpr Nanos kAhead = sound::kSoundServerTimes.ahead;
  // How long after the game's moment a tone is heard.
  static constexpr Nanos kLatency = sound::kSoundServerTimes.latency;

  // Connected to the sound server (the user's own unless `server` names another), or nullptr when there is none
  // to be reached (the caller then tries another way). `clock` is the platform clock.
  static std::unique_ptr<PulseOutput> connect(const leaper::sound::ToneTimeline& tones, int volume,
                                              std::function<Nanos()> clock, const std::string& server = {});
  ~PulseOutput() override;
  PulseOutput(const PulseOutput&) = delete;
  PulseOutput& operator=(const PulseOutput&) = delete;

  // Wakes the output's thread when the timeline has changed; that thread opens and closes the stream.
  void noticeTimeline() override;
  std::string stopAndDescribe() override;

 private:
  struct Impl;
  explicit PulseOutput(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  std::uint64_t noticed_ = 0;  // the game thread's own
};

}  // namespace leaper::platform::pulse
