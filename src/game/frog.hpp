// The frog's own steps inside a game tick: placing and drawing it, testing what lies under it, planning its hops,
// letting it drift with the river, bringing it home, losing it, and the end of a level.
#pragma once

#include "game/controls.hpp"
#include "game/game_state.hpp"
#include "game/playfield.hpp"

namespace leaper::game {

// The frog's spot: the pixels it covers, and the pixels captured under it.
inline constexpr int kSpotWidth = 14;
inline constexpr int kSpotHeight = 11;

// How many of the spot's eleven pixel rows have something drawn under the frog's left 8 and right 6 columns.
struct Support {
  int left = 0;
  int right = 0;
};
Support footingSupport(const video::PixelBlock& block);
// True when every pixel of the captured spot is colour 0.
bool spotIsClear(const video::PixelBlock& block);
// Whether a frog in this row stands on what the block holds: on the road nothing may be drawn, on the river both
// halves need at least four rows of support; the strips always hold it.
bool hasFooting(const video::PixelBlock& block, int row);

void drawFrog(machine::Machine& m, int x, int y);
void placeFrog(machine::Machine& m, GameState& g);
// False when the frog was lost (the game tick ends).
bool checkFooting(machine::Machine& m, GameState& g);
void planMove(GameState& g);
// Always ends the game tick: the frog is home, or lost on the bank or on another frog.
void enterHome(machine::Machine& m, GameState& g);
// False when the drift carried the frog off the playfield and it was lost (the game tick ends).
bool carryFrog(machine::Machine& m, GameState& g);
void loseFrog(machine::Machine& m, GameState& g);
void completeLevel(machine::Machine& m, GameState& g);

}  // namespace leaper::game
