// Holding the last screen on view.
#include "platform/sdl/screen_hold.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace leaper::platform::sdl {
namespace {

using Clock = std::chrono::steady_clock;
using machine::Nanos;
}  // namespace

int millisecondsUntil(Nanos from, Nanos to) {
  if (to <= from) return 0;
  // Rounded up so that the last fraction is slept through: 0.3 ms left gives 1, where 0 would make
  // the caller's loop spin to its deadline.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(to - from).count();
  // Capped before the narrowing to int; a 5 s hold becomes several waits, each computed from the
  // time left.
  return static_cast<int>(std::min<std::int64_t>(ms, 1000));
}

void holdOnView(SdlVideo& video, const video::Frame& held, Nanos atMost, Uint32 stopEvent) {
  video.present(held, true);
  const auto start = Clock::now();
  const auto elapsed = [&] { return Nanos(Clock::now() - start); };
  for (Nanos now = elapsed(); now < atMost; now = elapsed()) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, millisecondsUntil(now, atMost)) != 0) {
      if (event.type == SDL_QUIT || event.type == stopEvent) return;
      // Repeats of a key still held from the game do not end the hold; only a fresh press does.
      if (event.type == SDL_KEYDOWN && event.key.repeat == 0) return;
      if (event.type == SDL_WINDOWEVENT) {
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) return;
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) video.present(held, true);
      }
    }
  }
}

}  // namespace leaper::platform::sdl
