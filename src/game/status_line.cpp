// The status line below the playfield (score and time) and the frogs in reserve in the side panel.
#include "game/status_line.hpp"

#include "game/playfield.hpp"
#include "machine/machine.hpp"
#include "machine/video/draw_string.hpp"

namespace leaper::game {

void drawStatus(machine::Machine& m) {
  video::locate(m, 24, 1);
  video::printSpaces(m, 5);
  video::printText(m, "SCORE: 0");
  video::printSpaces(m, 9);
  video::printText(m, "TIME:");
  for (int j = 0; j <= 3; ++j) {
    video::plotPoint(m, 291, 20 + 40 * j, 3);
    video::drawString(m, frogShape);
  }
}

void addScore(machine::Machine& m, GameState& g) {
  g.score += g.scoreDelta;
  video::locate(m, 24, 12);
  video::printNumber(m, static_cast<double>(g.score));
}

}  // namespace leaper::game
