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

}  // namespace leaper::scores
