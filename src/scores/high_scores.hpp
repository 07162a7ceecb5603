// The top-ten table, its file, the game-over screen and the replay question.
#pragma once

#include <array>
#include <string>

#include "game/game_state.hpp"

namespace leaper::scores {

struct HighScoreEntry {
  float score = 0.0F;
  std::string name;
};
using HighScoreTable = std::array<HighScoreEntry, 10>;

inline constexpr const char* kHighScoreFileName = "leaper.SCO";

void loadHighScores(screen::Machine& m, HighScoreTable& table);
void saveHighScores(screen::Machine& m, const HighScoreTable& table);
void showGameOver(screen::Machine& m, const game::GameState& g, HighScoreTable& table);
bool askReplay(screen::Machine& m);

// Orders the table by score, highest first, in one selection pass: each position in turn takes the first of the
// highest entries after it. A new entry in the last position therefore ends up after the older entries of its
// score.
void sortHighScores(HighScoreTable& table);

}  // namespace leaper::scores
