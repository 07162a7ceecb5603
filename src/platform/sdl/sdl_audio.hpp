// The audio device: 48 kHz mono with small blocks, its callback asking the tone timeline for the samples of the
// platform times the device is about to play, at the chosen loudness. Without a device the run is silent; the
// game's timing never depends on it.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "platform/sdl/audio_clock.hpp"

namespace leaper::screen {
class ToneTimeline;
}

namespace leaper::platform {

class SdlAudio {
 public:
  using Nanos = std::chrono::nanoseconds;
  static constexpr int kSampleRate = 48000;
  static constexpr int kBlockFrames = 256;  // 5.3 ms

  // Opens the device and starts it; when there is none, stays silent (open() is false).
  SdlAudio(const screen::ToneTimeline& tones, int volume, std::function<Nanos()> clock);
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool open() const { return device_ != 0; }
  // The device obtained and how its clock kept in step, for the statistics.
  std::string describe() const;

 private:
  static void SDLCALL fill(void* self, Uint8* stream, int bytes);
  void render(float* out, int frames);

  const screen::ToneTimeline& tones_;
  float gain_;
  std::function<Nanos()> clock_;
  window::AudioClock sampleClock_;
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec obtained_{};
  std::string driver_;
  bool subsystem_ = false;
  std::atomic<long> blocks_{0};
  std::atomic<long> driftMicros_{0};
  std::atomic<int> resyncs_{0};
};

}  // namespace leaper::platform
