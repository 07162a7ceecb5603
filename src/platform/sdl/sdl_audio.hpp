// The audio device: 48 kHz mono with small blocks, its callback asking the tone timeline for the samples of the
// platform times the device is about to play, at the chosen loudness. While the timeline has had nothing to play
// for a while the device is closed, since an open device (even a paused one) streams silence to the sound server
// all the time; it is opened again as soon as a tone is scheduled, its first block starting from the moment the
// tone was noticed, so that no tone loses its beginning. Without a device the run is silent; the game's timing
// never depends on it.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "platform/realtime/audio_clock.hpp"

namespace leaper::screen {
class ToneTimeline;
}

namespace leaper::platform::sdl {

class SdlAudio {
 public:
  using Nanos = std::chrono::nanoseconds;
  static constexpr int kSampleRate = 48000;
  static constexpr int kBlockFrames = 256;  // 5.3 ms
  // Silence this long closes the device.
  static constexpr Nanos kIdleClose = std::chrono::milliseconds(500);

  // Starts the audio subsystem; the device is opened for the first tone. When there is no sound, stays silent
  // (available() is false) and says so in one line of its own; the sound libraries' lines about it reach the
  // terminal only when `verbose` asks for them.
  SdlAudio(const screen::ToneTimeline& tones, int volume, bool verbose, std::function<Nanos()> clock);
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool available() const { return subsystem_ && !failed_; }
  // Whether a tone scheduled now would find the device closed: the game thread then wakes the main thread, which
  // calls update(). Safe from any thread.
  bool asleep() const { return asleep_.load(std::memory_order_relaxed); }
  // The main thread's look at the timeline: opens the device for a tone to play, closes it after kIdleClose of
  // silence.
  void update(Nanos now);

  // The device obtained and how its clock kept in step, for the statistics.
  std::string describe() const;

 private:
  static void SDLCALL fill(void* self, Uint8* stream, int bytes);
  void render(float* out, int frames);
  bool openDevice(Nanos from);
  void closeDevice();

  const screen::ToneTimeline& tones_;
  float gain_;
  bool verbose_;
  std::function<Nanos()> clock_;
  realtime::AudioClock sampleClock_;
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec obtained_{};
  std::string driver_;
  bool subsystem_ = false;
  bool failed_ = false;
  std::atomic<bool> asleep_{true};
  int opens_ = 0;
  Nanos longestOpen_{0};
  std::atomic<long> blocks_{0};
  std::atomic<long> driftMicros_{0};
  std::atomic<int> resyncs_{0};
};

}  // namespace leaper::platform::sdl
