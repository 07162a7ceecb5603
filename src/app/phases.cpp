// The real phases of the program, wired onto one machine and one session.
#include <string>

#include "app/display_check.hpp"
#include "app/driver.hpp"
#include "frontend/front_end.hpp"
#include "game/game_loop.hpp"
#include "game/playfield.hpp"
#include "scores/game_over.hpp"
#include "scores/high_score_file.hpp"
#include "scores/high_scores.hpp"
#include "scores/replay.hpp"
#include "machine/files/run_error.hpp"
#include "machine/machine.hpp"

namespace leaper::app {

// Nothing runs here; each operation is only bound. The lambdas hold m, s and s.game by reference,
// so both the machine and the session must outlive the returned Phases and any copy of it.
Phases realPhases(machine::Machine& m, Session& s) {
  auto& g = s.game;
  Phases p;
  p.checkDisplay = [&m] { return checkDisplay(m); };
  p.chooseControls = [&m, &g] { frontend::chooseControls(m, g); };
  p.showInstructions = [&m] { frontend::showInstructions(m); };
  p.setLaneSteps = [&g] { game::setLaneSteps(g); };
  // The copy is taken before a game can touch the table, so that saveHighScores is later given
  // both the played-on table and the one from start-up.
  p.loadHighScores = [&m, &s] {
    scores::loadHighScores(m, s.table);
    s.loaded = s.table;
  };
  // Runs once: a replay restarts at AskSettings, after this phase, so it begins with whatever g
  // holds by then.
  p.setDefaults = [&g] {
    g.skillLevel = 1.0F;
    g.speedSetting = 100.0F;
  };
  p.askSettings = [&m, &g] { frontend::askSettings(m, g); };
  p.setUpGame = [&m, &g] { game::setUpGame(m, g); };
  p.setUpLanes = [&m, &g] { game::setUpLanes(m, g); };
  p.runGame = [&m, &g] { return game::runGame(m, g); };
  p.showGameOver = [&m, &s] { scores::showGameOver(m, s.game, s.table); };
  p.clearScreen = [&m] { video::clearScreen(m); };
  p.askReplay = [&m] { return scores::askReplay(m); };
  p.saveHighScores = [&m, &s] { scores::saveHighScores(m, s.table, s.loaded); };
  p.endProgram = [&m](machine::ExitStatus how) { m.endProgram(how); };
  p.reportFatal = [&m](const files::RunError& error) { m.reportFatal(error); };
  return p;
}

}  // namespace leaper::app
