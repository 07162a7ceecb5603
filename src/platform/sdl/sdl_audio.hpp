// The audio device: opened in the default output's own format (its rate and channels, so that the sound server
// neither resamples nor up-mixes), with blocks of about 5 ms.
// Its callback renders the tone timeline at the device's rate, on a stream of samples kept in step with the clock
// (AudioClock), at the chosen loudness. The samples lie half a block behind the clock, so a block reaches past
// what the game has settled; the callback waits a little for the game to settle it (the frontier), so that the
// block carries every tone of its span from its first sample. The sound server holds about one block of ours
// besides, so a tone is heard about one and a half blocks after the game's moment: with 5 ms blocks about 10 ms,
// as the screen's change of the same moment is seen. Larger blocks would wake the device and the server less
// often, but the tone would lag the screen by as much more (36 ms with 20 ms blocks). While the timeline has had
// nothing to play for a while the device is closed, since an open device (even a paused one) streams silence to
// the sound server all the time; it is opened again as soon as a tone is scheduled, its stream starting from the
// tone's first sample (sound_rules.hpp). The device is opened and closed on the main thread, which the game thread
// wakes for a tone scheduled while the device sleeps. Without a device the run is silent; the game's timing never
// depends on it.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/sound/audio_clock.hpp"
#include "platform/sound/sound_output.hpp"
#include "platform/sound/timeline_frontier.hpp"

namespace leaper::sound {
class ToneTimeline;
}

namespace leaper::platform::sdl {

class SdlAudio final : public sound::SoundOutput, public sound::MainThreadLooks {
 public:
  using Nanos = std::chrono::nanoseconds;
  // A device block lasts about this long (the latency above, against the wake-ups of the device and the server).
  static constexpr Nanos kBlockTime = std::chrono::milliseconds(5);

  // Starts the audio subsystem; the device is opened for the first tone. When there is no sound, stays silent
  // (available() is false) and says so in one line of its own; the sound libraries' lines about it reach the
  // terminal only when `verbose` asks for them.
  SdlAudio(const sound::OutputWiring& wiring, int volume, bool verbose);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool available() const { return subsystem_ && !failed_; }
  // A tone scheduled while the device sleeps wakes the main thread to open it.
  void noticeTimeline() override;
  // The device obtained and how its clock kept in step, for the statistics.
  std::string stopAndDescribe() override;
  MainThreadLooks* mainThreadLooks() override { return this; }

  // The main thread's look at the timeline: opens the device for a tone to play, closes it after a silence.
  void update(Nanos now) override;
  // While the device is open: it closes from update().
  bool needsLooks() const override { return !asleep_.load(std::memory_order_relaxed); }

 private:
  static void SDLCALL fill(void* self, Uint8* stream, int bytes);
  void render(float* out, int frames);
  void renderBlock(float* out, int frames);
  bool openDevice(Nanos from);
  void closeDevice();
  // How far behind the clock the samples lie, for the device obtained.
  Nanos lead() const;

  const leaper::sound::ToneTimeline& tones_;
  float gain_;
  bool verbose_;
  std::function<Nanos()> clock_;
  sound::TimelineFrontier& frontier_;
  std::function<void()> wakeMainThread_;
  sound::AudioClock::FirstTone firstTone_;
  // Set when the device opens, before its callback runs; the callback's own from then on.
  std::optional<sound::AudioClock> sampleClock_;
  std::vector<float> mono_;
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec obtained_{};
  std::string driver_;
  bool subsystem_ = false;
  bool failed_ = false;
  std::atomic<bool> asleep_{true};
  Nanos noticedEnd_{0};  // the game thread's own
  int opens_ = 0;
  Nanos longestOpen_{0};
  // Statistics the callback keeps.
  std::atomic<long> blocks_{0};
  std::atomic<long> waits_{0};
  std::atomic<long> unsettled_{0};
  std::atomic<long> longestWaitMicros_{0};
  std::atomic<long> driftMicros_{0};
  std::atomic<int> jumps_{0};
  std::atomic<int> resyncs_{0};
};

}  // namespace leaper::platform::sdl
