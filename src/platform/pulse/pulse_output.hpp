// Sound through the sound server's own client library, written far ahead and rewritten where the timeline
// changes (AheadStream): the stream is written 300 ms ahead, so our thread wakes a few dozen times a second, and the
// server reads only 4 ms ahead of what it plays, so a tone the game starts is heard 10 ms after the game's moment,
// whole, since the server takes the rewritten samples in place of those it holds. The stream is opened in the
// default output's own rate and channel layout. While the timeline has had nothing to play for a while the stream
// is closed (the connection to the server stays); it is opened again as soon as a tone is scheduled, starting a
// little before the tone (sound_rules.hpp). Everything the library is asked runs on the output's own thread; the
// game thread only wakes it, and the main thread never looks at it. The connection is made on that thread too, and
// nothing waits for it: until the server answers the output plays silently, and a connection that fails or is lost
// is made again every second for as long as the run lasts, so that the sound comes back with the server. What the
// terminal is told: once that the server does not answer (or went away), and once that it answers again.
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

  // An output for the sound server (the user's own unless `server` names another), or nullptr when nothing at all
  // is at the server's address (the caller then tries another way). Waits only to learn that, which a local socket
  // tells at once (never more than a quarter of a second), not for the server to answer: an output is returned
  // for a server that is stopped or hung, and plays silently until it answers. `clock` is the platform clock.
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
