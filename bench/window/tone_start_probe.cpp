// How long a tone takes from playTone to its first audible sample at the sound server's sink, in the window
// build with sound on: plays one-tick tones after stretches of silence (the device closed meanwhile), then
// one-tick tones a quarter of a second apart (the device open, as in play, where a tone starts with the screen
// change of the same moment), and listens to the sink's monitor (PULSE_SOURCE names it) through a capture device,
// finding the onset of each tone. Needs a display and a sound server; run by scripts/measure_window.sh.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "entry/window_sound.hpp"
#include "platform/files/posix_file_system.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "machine/machine.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kRate = 48000;
constexpr int kFrames = 256;

// The capture side: the time of every onset (a sample above the noise after at least 100 ms of silence).
struct Listener {
  std::mutex mutex;
  std::vector<Clock::time_point> onsets;
  Clock::time_point lastSound{};
  bool heardAny = false;

  static void SDLCALL fill(void* self, Uint8* stream, int bytes) {
    auto& l = *static_cast<Listener*>(self);
    const auto arrived = Clock::now();
    const auto* samples = reinterpret_cast<const float*>(stream);
    const int n = bytes / static_cast<int>(sizeof(float));
    std::lock_guard lock(l.mutex);
    for (int i = 0; i < n; ++i) {
      if (samples[i] > 0.01F || samples[i] < -0.01F) {
        const auto at = arrived - std::chrono::nanoseconds(static_cast<long long>(n - i) * 1'000'000'000LL / kRate);
        if (!l.heardAny || at - l.lastSound > 100ms) l.onsets.push_back(at);
        l.heardAny = true;
        l.lastSound = at;
      }
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int tones = argc > 1 ? std::atoi(argv[1]) : 100;
  leaper::platform::sdl::WindowOptions options;
  options.volume = 100;
  options.scale = 1;
  std::vector<Clock::time_point> played;
  std::vector<Clock::time_point> playedOpen;
  Listener listener;
  try {
    auto flashes = leaper::platform::sdl::windowFlashKeeper();
    leaper::machine::Devices devices(&flashes);
    leaper::platform::files::PosixFileSystem fileSystem;
    // The sound output the program itself would choose.
    leaper::platform::sdl::SdlPlatform platform(devices, options, flashes, leaper::entry::windowSound(options));
    leaper::machine::Machine machine(platform, devices, fileSystem);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) throw std::runtime_error(SDL_GetError());
    SDL_AudioSpec wanted{};
    wanted.freq = kRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 1;
    wanted.samples = kFrames;
    wanted.callback = &Listener::fill;
    wanted.userdata = &listener;
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID capture = SDL_OpenAudioDevice(nullptr, 1, &wanted, &obtained, 0);
    if (capture == 0) throw std::runtime_error(std::string("no capture device: ") + SDL_GetError());
    SDL_PauseAudioDevice(capture, 0);
    platform.run([&] {
      platform.waitUntil(platform.now() + 3s);
      for (int i = 0; i < tones; ++i) {
        // Silence of 0.7 to 1.3 s before each tone.
        platform.waitUntil(platform.now() + 700ms + (i % 5) * 150ms);
        played.push_back(Clock::now());
        leaper::sound::playTone(machine, 1000, 1.0);
      }
      // The device stays open: each tone at a deadline of the game's chain, as a tick's tone would be.
      platform.waitUntil(platform.now() + 1s);
      auto deadline = platform.now();
      for (int i = 0; i < tones; ++i) {
        deadline += 250ms + (i % 5) * 20ms;
        platform.waitUntil(deadline);
        playedOpen.push_back(Clock::now());
        leaper::sound::playTone(machine, 1000, 1.0);
      }
      platform.waitUntil(platform.now() + 500ms);
      machine.endProgram(leaper::machine::ExitStatus::OwnExit);
    });
    SDL_CloseAudioDevice(capture);
  } catch (const leaper::machine::ProgramEnd&) {
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tone_start_probe: %s\n", e.what());
    return 1;
  }
  // The delay of each tone played to the first onset heard after it; prints the median and the worst.
  const auto report = [&](const std::vector<Clock::time_point>& times, const char* what) {
    std::vector<double> delays;
    int missed = 0;
    {
      std::lock_guard lock(listener.mutex);
      for (const auto& t : times) {
        const auto onset = std::find_if(listener.onsets.begin(), listener.onsets.end(),
                                        [&](const Clock::time_point& o) { return o >= t - 2ms; });
        if (onset == listener.onsets.end() || *onset - t > 200ms) {
          ++missed;
          continue;
        }
        delays.push_back(std::chrono::duration<double, std::milli>(*onset - t).count());
      }
    }
    if (delays.empty()) {
      std::printf("tone start %s: no tone heard at the sink (%zu played)\n", what, times.size());
      return false;
    }
    std::sort(delays.begin(), delays.end());
    std::printf("tone start %s at the sink after playTone: median %.1f ms, worst %.1f ms over %zu tones "
                "(%d not heard)\n",
                what, delays[delays.size() / 2], delays.back(), delays.size(), missed);
    return true;
  };
  const bool heard = report(played, "after silence");
  const bool heardOpen = report(playedOpen, "with the device open");
  if (!heard || !heardOpen) return 1;
  return 0;
}
