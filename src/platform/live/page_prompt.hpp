// What the game is asking for, read off its screen, so that a touch screen can offer the keys that answer it:
// the choice of controls (K or J), a number (the skill and speed prompts), a name for the top ten, the question
// whether to play again (Y or N), or the playfield (the hops, Esc and F10). Free of emscripten, so that it can be
// tested natively.
#pragma once

#include <cstdint>
#include <string_view>

#include "machine/video/video_memory.hpp"

namespace leaper::platform::live {

// The numbers are the page's too: the build writes this line into its numbers.js, so it stays on one line.
enum class PagePrompt : std::uint8_t { None = 0, Controls = 1, Number = 2, Name = 3, Replay = 4, Play = 5 };

PagePrompt promptOnScreen(const video::Frame& frame);
// The same from the screen read back as text (25 LF-ended lines) and whether it is in graphics mode.
PagePrompt promptOfText(std::string_view text, bool graphics);

}  // namespace leaper::platform::live
