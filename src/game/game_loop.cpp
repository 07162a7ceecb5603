// Stand-in until the game loop is built.
#include "game/game_loop.hpp"

#include "screen/machine.hpp"

namespace leaper::game {
GameOutcome runGame(screen::Machine&, GameState&) { return GameOutcome::Aborted; }
}  // namespace leaper::game
