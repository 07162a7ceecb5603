// The program's phases in their order: start-up once, then games until the player declines another.
#include "app/driver.hpp"

#include "machine/files/run_error.hpp"

namespace leaper::app {
namespace {

[[noreturn]] void end(const Phases& p, machine::ExitStatus how) {
  p.endProgram(how);
  // endProgram ends by throwing; reaching here would be a fault of the phase given.
  throw machine::ProgramEnd{how};
}

[[noreturn]] void runPhases(const Phases& p) {
  if (!p.checkDisplay()) end(p, machine::ExitStatus::OwnExit);  // exit A
  p.chooseControls();
  p.showInstructions();
  p.setLaneSteps();
  p.loadHighScores();
  p.setDefaults();
  for (;;) {
    p.askSettings();
    p.setUpGame();
    p.setUpLanes();
    if (p.runGame() == game::GameOutcome::GameOver)
      p.showGameOver();
    else
      p.clearScreen();
    if (!p.askReplay()) break;
  }
  p.saveHighScores();  // exit B
  p.clearScreen();
  end(p, machine::ExitStatus::OwnExit);
}

}  // namespace

void runDriver(const Phases& p) {
  try {
    runPhases(p);
  } catch (const files::RunError& error) {
    p.reportFatal(error);
  } catch (const machine::Interruption& cut) {
    end(p, cut.how);
  }
  throw machine::ProgramEnd{machine::ExitStatus::Fatal};
}

machine::ExitStatus play(machine::Machine& m, const GameEnded& gameEnded) {
  Session session;
  Phases phases = realPhases(m, session);
  if (gameEnded)
    phases.runGame = [&session, &gameEnded, run = phases.runGame] {
      const auto outcome = run();
      gameEnded(session.game);
      return outcome;
    };
  try {
    runDriver(phases);
  } catch (const machine::ProgramEnd& end) {
    return end.how;
  }
}

}  // namespace leaper::app
