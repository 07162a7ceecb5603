// The front end: the choice of controls, the instruction screen and the settings prompts.
#pragma once

#include <string>
#include <string_view>

#include "game/game_state.hpp"

namespace leaper::frontend {

// The first character of the text, lowered by 32 when its code is above 95.
std::string toUpperKey(std::string_view key);

void chooseControls(machine::Machine& m, game::GameState& g);
void showInstructions(machine::Machine& m);
void askSettings(machine::Machine& m, game::GameState& g);

}  // namespace leaper::frontend
