// One game from its first frog to its end: the game tick, the controls, and the frog's own steps.
#pragma once

#include "game/game_state.hpp"

namespace leaper::game {

GameOutcome runGame(screen::Machine& m, GameState& g);

}  // namespace leaper::game
