// The screen the program held on view after its end (a run error's report, "*Break*"), kept in the window until
// a key, the window's close, a stop signal or the time is up.
#pragma once

#include "platform/sdl/sdl_video.hpp"
#include "machine/host.hpp"
#include "machine/video/video_memory.hpp"

namespace leaper::platform::sdl {

// `stopEvent` is the event type that tells of a stop signal.
void holdOnView(SdlVideo& video, const video::Frame& held, machine::Nanos atMost, Uint32 stopEvent);

// Whole milliseconds from `from` up to `to`, rounded up, at most a second: SDL's event wait.
int millisecondsUntil(machine::Nanos from, machine::Nanos to);

}  // namespace leaper::platform::sdl
