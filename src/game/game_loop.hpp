// One game from its first frog to its end: the game tick, the controls, and the frog's own steps.
#pragma once

#include <optional>

#include "game/game_state.hpp"

namespace leaper::game {

// Where a game tick begins: with the frog placed and drawn afresh (placeFrog), or where it stands (its footing
// checked at once).
enum class TickEntry { Place, Stay };

struct TickEnd {
  std::optional<GameOutcome> outcome;  // set when the game is over
  TickEntry next = TickEntry::Place;
};

// One game tick, from the entry given to the decision where the next one begins.
TickEnd playTick(screen::Machine& m, GameState& g, TickEntry entry);

GameOutcome runGame(screen::Machine& m, GameState& g);

}  // namespace leaper::game
