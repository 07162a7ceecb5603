// The top-ten table in its file, "leaper.SCO": read once at start-up, written when the player stops.
#pragma once

#include "scores/high_scores.hpp"

namespace leaper::machine {
class Machine;
}

namespace leaper::scores {

// A missing file leaves the table empty; a damaged one is a run error.
void loadHighScores(machine::Machine& m, HighScoreTable& table);
// Writes the table whole over the file.
void writeHighScores(machine::Machine& m, const HighScoreTable& table);
// The end of a run: reads the file again, and writes `table` when the file still holds the table this run loaded,
// or else the table on disk with this run's entries merged in. A file that cannot be read then is left alone.
void saveHighScores(machine::Machine& m, const HighScoreTable& table, const HighScoreTable& loaded);

}  // namespace leaper::scores
