// Stand-in until the playfield is built.
#include "game/playfield.hpp"

#include "screen/machine.hpp"

namespace leaper::game {
void setLaneSteps(GameState&) {}
void setUpGame(screen::Machine&, GameState&) {}
void clearLanes(screen::Machine&) {}
void setUpLanes(screen::Machine&, GameState&) {}
void startFrog(screen::Machine&, GameState&) {}
void drawStatus(screen::Machine&) {}
void addScore(screen::Machine&, GameState&) {}
}  // namespace leaper::game
