// The variables of a game in progress, the outcome of a game, and the counted wait that paces the game.
#pragma once

#include <array>

#include "machine/video/pixel_block.hpp"

namespace leaper::machine {
class Machine;
}

namespace leaper::game {

enum class GameOutcome { GameOver, Aborted };

// One wait step of spinDelay, in milliseconds.
inline constexpr int kWaitStepMilliseconds = 1;

struct GameState {
  // Kept from one game to the next.
  float skillLevel = 1.0F;
  float speedSetting = 100.0F;
  bool joystickMode = false;
  std::array<int, 13> laneStep{};

  // Set afresh for each game, level, frog or tick.
  float score = 0.0F;
  float scoreDelta = 0.0F;
  int lives = 5;
  int level = 1;
  int homesFilled = 0;
  int frogX = 120;
  int frogRow = 12;
  int frogY = 167;
  int timeLeft = 80;
  video::PixelBlock underFrog{48};
  int keyCode = 0;
  int nextX = 120;
  int nextRow = 12;
};

// Waits the whole part of n steps (none below 1), sleeping to a deadline on the platform clock.
void spinDelay(machine::Machine& m, float n);

}  // namespace leaper::game
