// The driver: the order of the program's phases, the replay loop and the two exits.
#pragma once

#include <functional>

#include "game/game_state.hpp"
#include "scores/high_scores.hpp"
#include "machine/files/run_error.hpp"
#include "machine/program_end.hpp"

namespace leaper::app {

// The phases as operations, so that the flow can be run with fakes.
struct Phases {
  std::function<bool()> checkDisplay;
  std::function<void()> chooseControls;
  std::function<void()> showInstructions;
  std::function<void()> setLaneSteps;
  std::function<void()> loadHighScores;
  std::function<void()> setDefaults;
  std::function<void()> askSettings;
  std::function<void()> setUpGame;
  std::function<void()> setUpLanes;
  std::function<game::GameOutcome()> runGame;
  std::function<void()> showGameOver;
  std::function<void()> clearScreen;
  std::function<bool()> askReplay;
  std::function<void()> saveHighScores;
  // Must not return: they end by throwing ProgramEnd.
  std::function<void(machine::ExitStatus)> endProgram;
  std::function<void(const files::RunError&)> reportFatal;
};

// State that outlives a single game.
struct Session {
  game::GameState game;
  scores::HighScoreTable table;
  scores::HighScoreTable loaded;  // the table as the score file held it at start-up
};

// The phases from the start of the program to its first game's first tick, in the order they run; a replay runs
// them again from kReplayFrom on. FirstTick marks the end: the game's ticks come next.
enum class SetUpPhase {
  CheckDisplay,
  ChooseControls,
  ShowInstructions,
  SetLaneSteps,
  LoadHighScores,
  SetDefaults,
  AskSettings,
  SetUpGame,
  SetUpLanes,
  FirstTick,
};
inline constexpr SetUpPhase kReplayFrom = SetUpPhase::AskSettings;

// Runs the set-up phases from `from` up to `until` (not included), in their order: the driver runs them whole, the
// learning environment in pieces. False when the display check refused the run (exit A); nothing after it runs.
bool runSetUp(const Phases& phases, SetUpPhase from, SetUpPhase until = SetUpPhase::FirstTick);

// Runs the program; ends only by the ProgramEnd that endProgram throws.
[[noreturn]] void runDriver(const Phases& phases);

// The real phases on a machine.
Phases realPhases(machine::Machine& m, Session& session);

// Runs the program on a machine until endProgram; how it ended, which is the exit status. `gameEnded`, when given,
// is shown each game as it ends.
using GameEnded = std::function<void(const game::GameState&)>;
machine::ExitStatus play(machine::Machine& m, const GameEnded& gameEnded = nullptr);

}  // namespace leaper::app
