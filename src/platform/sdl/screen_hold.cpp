// Holding the last screen on view.
#include "platform/sdl/screen_hold.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "platform/stop_signals.hpp"

namespace leaper::platform::sdl {
namespace {

using Clock = std::chrono::steady_clock;
using screen::Nanos;
using namespace std::chrono_literals;

// The stop signals are blocked in every thread, so nothing wakes the wait for them: it looks this often.
constexpr Nanos kSignalCheck = 100ms;

}  // namespace

int millisecondsUntil(Nanos from, Nanos to) {
  if (to <= from) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(to - from).count();
  return static_cast<int>(std::min<std::int64_t>(ms, 1000));
}

void holdOnView(SdlVideo& video, const screen::Frame& held, Nanos atMost) {
  video.present(held, true);
  const auto start = Clock::now();
  const auto elapsed = [&] { return Nanos(Clock::now() - start); };
  for (Nanos now = elapsed(); now < atMost; now = elapsed()) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, millisecondsUntil(now, std::min(atMost, now + kSignalCheck))) != 0) {
      if (event.type == SDL_QUIT) return;
      if (event.type == SDL_KEYDOWN && event.key.repeat == 0) return;
      if (event.type == SDL_WINDOWEVENT) {
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) return;
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) video.present(held, true);
      }
    }
    if (takeStopSignals()) return;
  }
}

}  // namespace leaper::platform::sdl
