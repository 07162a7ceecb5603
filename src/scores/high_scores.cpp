// Stand-in until the high scores are built.
#include "scores/high_scores.hpp"

#include "screen/machine.hpp"

namespace leaper::scores {
void loadHighScores(screen::Machine&, HighScoreTable&) {}
void saveHighScores(screen::Machine&, const HighScoreTable&) {}
void showGameOver(screen::Machine&, const game::GameState&, HighScoreTable&) {}
bool askReplay(screen::Machine&) { return false; }
}  // namespace leaper::scores
