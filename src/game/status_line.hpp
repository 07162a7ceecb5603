// The status line below the playfield (score and time) and the frogs in reserve in the side panel.
#pragma once

#include "game/game_state.hpp"

namespace leaper::game {

// The status line's labels and the four frogs in reserve.
void drawStatus(machine::Machine& m);
// Adds the score change to the score and prints the new score on the status line.
void addScore(machine::Machine& m, GameState& g);

}  // namespace leaper::game
