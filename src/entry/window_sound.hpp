// The window's choice of sound output: the sound server through its own client library wherever something is at
// the server's address, whether it answers yet or not (a stopped or hung server is waited for on the output's own
// thread, silently, never by trying SDL's driver for the same server on the main thread); SDL's device where
// nothing is there, or where SDL's driver is named (SDL_AUDIODRIVER set: SDL's way is asked for).
#pragma once

#include <cstdlib>
#include <memory>

#include "platform/pulse/pulse_output.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "platform/sound/sound_output.hpp"

namespace leaper::entry {

// The window's sound output, at the options' loudness; opened by the window once it is there.
inline platform::sound::OutputFactory windowSound(const platform::sdl::WindowOptions& options) {
  return [volume = options.volume, verbose = options.verbose](
             const platform::sound::OutputWiring& wiring) -> std::unique_ptr<platform::sound::SoundOutput> {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver == nullptr || *driver == '\0') {
      if (auto direct = platform::pulse::PulseOutput::connect(wiring.tones, volume, wiring.clock)) return direct;
    }
    return platform::sdl::openSdlSound(wiring, volume, verbose);
  };
}

}  // namespace leaper::entry
