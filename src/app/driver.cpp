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

// One set-up phase; false when it is the display check and the check refused the run.
bool runPhase(const Phases& p, SetUpPhase phase) {
  switch (phase) {
    case SetUpPhase::CheckDisplay: return p.checkDisplay();
    case SetUpPhase::ChooseControls: p.chooseControls(); break;
    case SetUpPhase::ShowInstructions: p.showInstructions(); break;
    case SetUpPhase::SetLaneSteps: p.setLaneSteps(); break;
    case SetUpPhase::LoadHighScores: p.loadHighScores(); break;
    case SetUpPhase::SetDefaults: p.setDefaults(); break;
    case SetUpPhase::AskSettings: p.askSettings(); break;
    case SetUpPhase::SetUpGame: p.setUpGame(); break;
    case SetUpPhase::SetUpLanes: p.setUpLanes(); break;
    case SetUpPhase::FirstTick: break;
  }
  return true;
}

[[noreturn]] void runPhases(const Phases& p) {
  SetUpPhase from = SetUpPhase::CheckDisplay;
  for (;;) {
    if (!runSetUp(p, from)) end(p, machine::ExitStatus::OwnExit);  // exit A
    from = kReplayFrom;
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

bool runSetUp(const Phases& p, SetUpPhase from, SetUpPhase until) {
  for (int k = static_cast<int>(from); k < static_cast<int>(until); ++k)
    if (!runPhase(p, static_cast<SetUpPhase>(k))) return false;
  return true;
}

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
