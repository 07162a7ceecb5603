// The audio device and its callback.
#include "platform/sdl/sdl_audio.hpp"

#include <algorithm>
#include <cstdio>
#include <span>

#include "platform/sdl/library_lines.hpp"
#include "screen/sound/tone_timeline.hpp"

namespace leaper::platform::sdl {
namespace {

// Loudness 0-100 on a square law, so that the scale sounds even: 50 is a quarter of the full amplitude.
float gainOf(int volume) {
  const float v = static_cast<float>(volume) / 100.0F;
  return v * v;
}

}  // namespace

SdlAudio::SdlAudio(const screen::ToneTimeline& tones, int volume, bool verbose, std::function<Nanos()> clock)
    : tones_(tones),
      gain_(gainOf(volume)),
      verbose_(verbose),
      clock_(std::move(clock)),
      sampleClock_(kSampleRate, kBlockFrames) {
  int started = -1;
  {
    // Built before the game thread starts: every line written meanwhile is the sound libraries'.
    const HeldLibraryLines held(verbose_, nullptr);
    started = SDL_InitSubSystem(SDL_INIT_AUDIO);
  }
  if (started != 0) {
    std::fprintf(stderr, "leaper: no sound (%s); playing silently\n", SDL_GetError());
    return;
  }
  subsystem_ = true;
}

SdlAudio::~SdlAudio() {
  closeDevice();
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::openDevice(Nanos from) {
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = kBlockFrames;
  wanted.callback = &SdlAudio::fill;
  wanted.userdata = this;
  const Nanos began = clock_();
  // SDL converts to whatever the device takes, so the callback always sees 48 kHz mono floats.
  {
    // The game thread runs meanwhile and may report something itself: only ALSA's lines are held back.
    const HeldLibraryLines held(verbose_, isAlsaLine);
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained_, 0);
  }
  if (device_ == 0) {
    std::fprintf(stderr, "leaper: no sound device (%s); playing silently\n", SDL_GetError());
    failed_ = true;
    return false;
  }
  ++opens_;
  longestOpen_ = std::max(longestOpen_, clock_() - began);
  if (const char* name = SDL_GetCurrentAudioDriver()) driver_ = name;
  // The callback has not run yet: the clock is the main thread's until the device is unpaused.
  sampleClock_.startAt(from - sampleClock_.lead());
  asleep_.store(false);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::closeDevice() {
  if (device_ == 0) return;
  asleep_.store(true);
  SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void SdlAudio::update(Nanos now) {
  if (!available()) return;
  const Nanos lastEnd = tones_.lastEnd();
  if (device_ == 0) {
    // Something starts or sounds from now on: its beginning is at most this late.
    if (lastEnd > now - sampleClock_.lead()) openDevice(now);
    return;
  }
  // Everything the timeline holds has been played, and for a while.
  if (lastEnd + sampleClock_.lead() + kIdleClose <= now) closeDevice();
}

void SDLCALL SdlAudio::fill(void* self, Uint8* stream, int bytes) {
  static_cast<SdlAudio*>(self)->render(reinterpret_cast<float*>(stream),
                                       bytes / static_cast<int>(sizeof(float)));
}

void SdlAudio::render(float* out, int frames) {
  const Nanos start = sampleClock_.blockStart(clock_(), frames);
  const std::span<float> samples(out, static_cast<std::size_t>(frames));
  tones_.render(start, kSampleRate, samples);
  for (float& s : samples) s *= gain_;
  blocks_.fetch_add(1, std::memory_order_relaxed);
  driftMicros_.store(static_cast<long>(sampleClock_.drift().count() / 1000), std::memory_order_relaxed);
  resyncs_.store(sampleClock_.resyncs(), std::memory_order_relaxed);
}

std::string SdlAudio::describe() const {
  if (!available()) return "no sound device";
  if (opens_ == 0) return "sound: the device was never opened (no tone played)";
  return "sound: driver " + driver_ + ", " + std::to_string(obtained_.freq) + " Hz, " +
         std::to_string(obtained_.samples) + " frames a block; " + std::to_string(blocks_.load()) +
         " blocks; opened " + std::to_string(opens_) + " times, the longest open " +
         std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(longestOpen_).count()) +
         " us; samples lie " + std::to_string(sampleClock_.lead().count() / 1000) + " us behind the clock, drift " +
         std::to_string(driftMicros_.load()) + " us, " + std::to_string(resyncs_.load()) + " re-anchors";
}

}  // namespace leaper::platform::sdl
