// The run's sound written to a WAV file.
#pragma once

#include <optional>
#include <string>

#include "machine/sound/tone_timeline.hpp"

namespace leaper::platform::run {

// The run's sound as a WAV file (48 kHz, mono, 16 bit) from time 0 to `end`. Returns why it cannot be written
// (a run too long for the format, or the system's reason), nothing once it is written.
std::optional<std::string> writeWavFile(const std::string& path, const leaper::sound::ToneTimeline& timeline, sound::Nanos end);

}  // namespace leaper::platform::run
