// Numbers the page's script shares with this side. The build writes them into the page's numbers.js from the
// lines below (cmake/page_numbers.cmake reads each `inline constexpr` line with a plain number or string), so
// that each is written down once.
#pragma once

namespace leaper::platform::web {

// The audio worklet's block, in frames: the page asks for blocks of this size, 10.7 ms at 48 kHz.
inline constexpr int kSoundBlockFrames = 512;

}  // namespace leaper::platform::web
