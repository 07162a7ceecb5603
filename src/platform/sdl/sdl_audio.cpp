// The audio device and its callback.
#include "platform/sdl/sdl_audio.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <span>

#include "platform/sdl/sdl_platform.hpp"
#include "platform/sound/frame_time.hpp"
#include "platform/sound/sound_rules.hpp"
#include "platform/window/library_lines.hpp"
#include "machine/sound/tone_timeline.hpp"

namespace leaper::platform::sdl {
namespace {

using Nanos = std::chrono::nanoseconds;

// Without a word from the device on its format, this one.
constexpr int kFallbackRate = 48000;
constexpr int kFallbackChannels = 2;
// The block size: the power of two nearest to kBlockTime at `rate` (SDL's devices want powers of two).
Uint16 blockFramesFor(int rate) {
  const auto wanted = static_cast<double>(rate) * std::chrono::duration<double>(SdlAudio::kBlockTime).count();
  int frames = 256;
  while (frames < 8192 && static_cast<double>(frames) * 1.5 < wanted) frames *= 2;
  return static_cast<Uint16>(frames);
}

}  // namespace

SdlAudio::SdlAudio(const sound::OutputWiring& wiring, int volume, bool verbose)
    : tones_(wiring.tones),
      gain_(sound::loudnessGain(volume)),
      verbose_(verbose),
      clock_(wiring.clock),
      frontier_(wiring.frontier),
      wakeMainThread_(wiring.wakeMainThread),
      firstTone_(sound::firstToneOf(wiring.tones)) {
  int started = -1;
  {
    // Built before the game thread starts: every line written meanwhile is the sound libraries'.
    const window::HeldLibraryLines held(verbose_, nullptr);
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

SdlAudio::Nanos SdlAudio::lead() const {
  return sound::AudioClock::leadWithWaits(sound::framesToNanos(obtained_.samples, obtained_.freq));
}

bool SdlAudio::openDevice(Nanos from) {
  // The default output's own format, so that the server takes the samples as they are.
  SDL_AudioSpec preferred{};
  int rate = kFallbackRate;
  int channels = kFallbackChannels;
  int asked = -1;
  {
    // The game thread runs meanwhile and may report something itself: only ALSA's lines are held back.
    const window::HeldLibraryLines held(verbose_, window::isAlsaLine);
    asked = SDL_GetDefaultAudioInfo(nullptr, &preferred, 0);
  }
  if (asked == 0) {
    if (preferred.freq > 0) rate = preferred.freq;
    if (preferred.channels > 0) channels = preferred.channels;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = rate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = static_cast<Uint8>(channels);
  wanted.samples = blockFramesFor(rate);
  wanted.callback = &SdlAudio::fill;
  wanted.userdata = this;
  const Nanos began = clock_();
  // The rate, the channels and the block size the device settles on are taken as they come.
  {
    const window::HeldLibraryLines held(verbose_, window::isAlsaLine);
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained_,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE |
                                      SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  }
  if (device_ == 0) {
    std::fprintf(stderr, "leaper: no sound device (%s); playing silently\n", SDL_GetError());
    failed_ = true;
    return false;
  }
  ++opens_;
  longestOpen_ = std::max(longestOpen_, clock_() - began);
  if (const char* name = SDL_GetCurrentAudioDriver()) driver_ = name;
  // The callback has not run yet: the clock and the buffer are the main thread's until the device is unpaused.
  mono_.assign(std::max<std::size_t>(obtained_.samples, 256), 0.0F);
  sampleClock_.emplace(obtained_.freq, lead(), leaper::sound::synthesisReach(obtained_.freq));
  sampleClock_->startFrom(from);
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
    // A tone sounds, or sounded a moment ago: the stream starts from its first sample.
    if (sound::opensFor(lastEnd, now)) openDevice(sound::earliestStart(now));
    return;
  }
  // Everything the timeline holds has been played, and for a while.
  if (sound::closesAt(lastEnd, sampleClock_->lead()) <= now) closeDevice();
}

void SDLCALL SdlAudio::fill(void* self, Uint8* stream, int bytes) {
  auto& audio = *static_cast<SdlAudio*>(self);
  const int channels = std::max<int>(audio.obtained_.channels, 1);
  audio.render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)) / channels);
}

void SdlAudio::render(float* out, int frames) {
  // A request larger than the buffer (which SDL does not make) is served block by block.
  const int most = static_cast<int>(mono_.size());
  const int channels = std::max<int>(obtained_.channels, 1);
  for (int done = 0; done < frames; done += most) renderBlock(out + done * channels, std::min(most, frames - done));
}

void SdlAudio::renderBlock(float* out, int frames) {
  sound::AudioClock& clock = *sampleClock_;
  const int rate = obtained_.freq;
  const Nanos now = clock_();
  const Nanos start = clock.blockStart(now, frames, frontier_.at(now), firstTone_);
  const Nanos end = start + sound::framesToNanos(frames, rate) + clock.reach();
  if (frontier_.at(now) < end) {
    // The game has not settled all of the block yet: it is about to (it settles each wait as it begins it).
    const Nanos reached = frontier_.waitUntilFixed(
        end, now + sound::AudioClock::longestWait(sound::framesToNanos(obtained_.samples, rate)));
    const Nanos waited = clock_() - now;
    waits_.fetch_add(1, std::memory_order_relaxed);
    if (reached < end) unsettled_.fetch_add(1, std::memory_order_relaxed);
    const long micros = static_cast<long>(waited.count() / 1000);
    if (micros > longestWaitMicros_.load(std::memory_order_relaxed))
      longestWaitMicros_.store(micros, std::memory_order_relaxed);
  }
  const std::span<float> mono(mono_.data(), static_cast<std::size_t>(frames));
  tones_.render(start, rate, mono);
  clock.blockRendered(firstTone_);
  sound::spreadToChannels(std::span<const float>(mono), gain_, obtained_.channels, out);
  blocks_.fetch_add(1, std::memory_order_relaxed);
  driftMicros_.store(static_cast<long>(clock.drift().count() / 1000), std::memory_order_relaxed);
  jumps_.store(clock.jumps(), std::memory_order_relaxed);
  resyncs_.store(clock.resyncs(), std::memory_order_relaxed);
}

void SdlAudio::noticeTimeline() {
  if (!asleep_.load(std::memory_order_relaxed)) return;
  const Nanos lastEnd = tones_.lastEnd();
  if (lastEnd == noticedEnd_) return;
  noticedEnd_ = lastEnd;
  wakeMainThread_();
}

std::string SdlAudio::stopAndDescribe() {
  closeDevice();
  if (!available()) return "no sound device";
  if (opens_ == 0) return "sound: the device was never opened (no tone played)";
  return "sound: driver " + driver_ + ", " + std::to_string(obtained_.freq) + " Hz, " +
         std::to_string(obtained_.channels) + " channels, " + std::to_string(obtained_.samples) +
         " frames a block; " + std::to_string(blocks_.load()) + " blocks; opened " + std::to_string(opens_) +
         " times, the longest open " +
         std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(longestOpen_).count()) +
         " us; samples lie " + std::to_string(sampleClock_->lead().count() / 1000) +
         " us behind the clock, the last block " + std::to_string(driftMicros_.load()) + " us from there; " +
         std::to_string(jumps_.load()) + " jumps in silence, " + std::to_string(resyncs_.load()) +
         " fresh starts of the pace; " + std::to_string(waits_.load()) + " blocks waited for the game (the longest " +
         std::to_string(longestWaitMicros_.load()) + " us), " + std::to_string(unsettled_.load()) + " in vain";
}

std::unique_ptr<sound::SoundOutput> openSdlSound(const sound::OutputWiring& wiring, int volume, bool verbose) {
  return std::make_unique<SdlAudio>(wiring, volume, verbose);
}

}  // namespace leaper::platform::sdl
