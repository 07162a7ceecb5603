// Which of SDL's video drivers show nothing: with no display to reach (no DISPLAY, say, over ssh) SDL falls back
// to one of them, and the game would wait for keys that can never come. SDL-free, so it is tested on its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace leaper::platform::window {

constexpr bool showsNothing(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

// The refusal of the driver SDL chose, or nullopt to go on; a driver the user asked for is always taken.
inline std::optional<std::string> refusalOf(std::string_view driver, bool userChose) {
  if (userChose || !showsNothing(driver)) return std::nullopt;
  return "no display to open the window on (is DISPLAY set?); leaper --headless --script FILE plays without "
         "one";
}

}  // namespace leaper::platform::window
