// The top-ten table in its file, "leaper.SCO": read once at start-up, written when the player stops.
#pragma once

#include "scores/high_scores.hpp"

namespace leaper::screen {
class Machine;
}

namespace leaper::scores {

// A missing file leaves the table empty; a damaged one is a run error.
void loadHighScores(screen::Machine& m, HighScoreTable& table);
void saveHighScores(screen::Machine& m, const HighScoreTable& table);

}  // namespace leaper::scores
