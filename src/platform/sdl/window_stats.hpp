// The window's statistics, on standard error at the end of a run when LEAPER_FRAME_STATS is set: the video path,
// the time each frame took to convert and present, the flashes shown and dropped, and the sound device's report.
#pragma once

#include <optional>
#include <string>

#include "platform/live/flash_keeper.hpp"
#include "platform/sdl/sdl_video.hpp"

namespace leaper::platform::sdl {

void printWindowStats(const SdlVideo& video, const live::FlashKeeper& flashes,
                      const std::optional<std::string>& audioReport);

}  // namespace leaper::platform::sdl
