// The end of a game: its sound, the name of a top-ten score, and the table.
#pragma once

#include "game/game_state.hpp"
#include "scores/high_scores.hpp"

namespace leaper::machine {
class Machine;
}

namespace leaper::scores {

void showGameOver(machine::Machine& m, const game::GameState& g, HighScoreTable& table);

}  // namespace leaper::scores
