// The window's title: what the game has told the host that its screen does not show (the control the player
// chose, the pause it waits in) and what steers the PC's joystick. Free of SDL, so that it can be tested.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "machine/host.hpp"

namespace leaper::platform::live {

// What the game has told the host so far.
struct GameTold {
  std::optional<machine::PlayerControl> control;  // none until the player has chosen one
  bool paused = false;
};

// "Leaper" until a control is chosen; then "Leaper - keyboard", or "Leaper - joystick: " and what steers the
// joystick (the keyboard's cursor keys or a device, whose name shows '?' for each character that is not printable
// ASCII); "Leaper - paused (any key goes on)" while the game waits in its pause. A `padHint` (what a gamepad
// offers at a line prompt: pad_prompts.hpp's help) follows after " - ", but not in the pause.
std::string windowTitle(const GameTold& told, std::string_view steering, std::string_view padHint = {});

}  // namespace leaper::platform::live
