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

// One game tick, from the entry given to the decision where the next one begins: beginTick, then finishTick.
TickEnd playTick(machine::Machine& m, GameState& g, TickEntry entry);
// The tick up to its control read: placement or footing, the safe-strip wait, the countdown and the click. An end
// when the frog ended before the read; nothing when the control read comes next.
std::optional<TickEnd> beginTick(machine::Machine& m, GameState& g, TickEntry entry);
// The tick from its control read on (after a pause, the countdown, the click and the read again) to its end.
TickEnd finishTick(machine::Machine& m, GameState& g);

GameOutcome runGame(machine::Machine& m, GameState& g);

}  // namespace leaper::game
