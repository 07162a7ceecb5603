// The status line below the playfield (score and time) and the frogs in reserve in the side panel.
#include "game/status_line.hpp"

#include "game/playfield.hpp"
#include "screen/machine.hpp"
#include "screen/video/draw_string.hpp"

namespace leaper::game {

void drawStatus(screen::Machine& m) {
  screen::locate(m, 24, 1);
  screen::printSpaces(m, 5);
  screen::printText(m, "SCORE: 0");
  screen::printSpaces(m, 9);
  screen::printText(m, "TIME:");
  for (int j = 0; j <= 3; ++j) {
    screen::plotPoint(m, 291, 20 + 40 * j, 3);
    screen::drawString(m, frogShape);
  }
}

void addScore(screen::Machine& m, GameState& g) {
  g.score += g.scoreDelta;
  screen::locate(m, 24, 12);
  screen::printNumber(m, static_cast<double>(g.score));
}

}  // namespace leaper::game
