// How late the game thread sees the end of a tone in the window build: a falling sweep of 21 one-tick tones
// (700 down to 300 Hz) through the tone rule, each end compared with its scheduled time. Needs a display.
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

#include "platform/files/posix_file_system.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "machine/machine.hpp"

int main() {
  using leaper::machine::Nanos;
  leaper::platform::sdl::WindowOptions options;
  options.mute = true;  // the tone rule keeps time on the platform clock, with or without a device
  std::vector<double> lateMicroseconds;
  try {
    auto flashes = leaper::platform::sdl::windowFlashKeeper();
    leaper::machine::Devices devices(&flashes);
    leaper::platform::files::PosixFileSystem fileSystem;
    // Muted: no sound output.
    leaper::platform::sdl::SdlPlatform platform(devices, options, flashes, {});
    leaper::machine::Machine machine(platform, devices, fileSystem);
    platform.run([&] {
      Nanos scheduledEnd{0};
      for (int f = 700; f >= 300; f -= 20) {
        leaper::sound::playTone(machine, f, 1.0);
        // The call returned when the previous tone ended (the first one starts at once).
        if (f != 700) lateMicroseconds.push_back(static_cast<double>((platform.now() - scheduledEnd).count()) / 1e3);
        scheduledEnd = machine.sound.timeline.lastEnd();
      }
      platform.waitUntil(scheduledEnd);
      lateMicroseconds.push_back(static_cast<double>((platform.now() - scheduledEnd).count()) / 1e3);
    });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tone_wake_probe: %s\n", e.what());
    return 1;
  }
  const double mean = std::accumulate(lateMicroseconds.begin(), lateMicroseconds.end(), 0.0) /
                      static_cast<double>(lateMicroseconds.size());
  const double worst = *std::max_element(lateMicroseconds.begin(), lateMicroseconds.end());
  std::printf("tone ends seen late by: mean %.1f us, worst %.1f us over %zu tones\n", mean, worst,
              lateMicroseconds.size());
  return 0;
}
