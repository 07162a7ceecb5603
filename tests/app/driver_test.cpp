// The driver's flow, run with recording fakes.
#include "app/driver.hpp"
#include "machine/files/run_error.hpp"
#include "machine/program_end.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace leaper::app {
namespace {

// Replaces the driver's phases with closures that append their names to one list, so a test can
// compare the whole order of calls with an expected list. The test scripts the display result, the
// game outcomes and the replay answers before the run. A run ends when a closure throws
// ProgramEnd, which run() turns into an exit status while the list stays readable. The set-up test
// passes the same closures to runSetUp in two pieces.
struct Recorder {
  std::vector<std::string> calls;
  bool display = true;
  std::vector<game::GameOutcome> outcomes;
  std::vector<bool> replies;
  // Index of the current game in both outcomes and replies. It moves on in askReplay, not in
  // runGame, so a game's outcome and its reply share one index.
  std::size_t games = 0;

  // The closures hold a pointer to this Recorder, so it must stay in place for as long as the
  // returned Phases are used.
  Phases phases() {
    Phases p;
    auto note = [this](const char* name) { return [this, name] { calls.emplace_back(name); }; };
    p.checkDisplay = [this] {
      calls.emplace_back("checkDisplay");
      return display;
    };
    p.chooseControls = note("chooseControls");
    p.showInstructions = note("showInstructions");
    p.setLaneSteps = note("setLaneSteps");
    p.loadHighScores = note("loadHighScores");
    p.setDefaults = note("setDefaults");
    p.askSettings = note("askSettings");
    p.setUpGame = note("setUpGame");
    p.setUpLanes = note("setUpLanes");
    p.runGame = [this] {
      calls.emplace_back("runGame");
      // A game beyond the scripted ones makes at() throw instead of reading past the end.
      return outcomes.at(games);
    };
    p.showGameOver = note("showGameOver");
    p.clearScreen = note("clearScreen");
    p.askReplay = [this] {
      calls.emplace_back("askReplay");
      return replies.at(games++);
    };
    p.saveHighScores = note("saveHighScores");
    p.endProgram = [this](machine::ExitStatus how) {
      // The status goes into the list as its number, so OwnExit reads "endProgram 0" and Cut
      // "endProgram 3".
      calls.push_back("endProgram " + std::to_string(static_cast<int>(how)));
      throw machine::ProgramEnd{how};
    };
    p.reportFatal = [this](const files::RunError& e) {
      // Two entries result from a fatal error: the message here, then "endProgram 1" from
      // p_endFatal, which throws.
      calls.push_back("reportFatal " + std::string(e.message()));
      p_endFatal();
    };
    return p;
  }
  [[noreturn]] void p_endFatal() {
    calls.emplace_back("endProgram 1");
    throw machine::ProgramEnd{machine::ExitStatus::Fatal};
  }

  // Only ProgramEnd is caught; another exception goes on to the test and fails it.
  machine::ExitStatus run() {
    try {
      runDriver(phases());
    } catch (const machine::ProgramEnd& end) {
      return end.how;
    }
  }
};

using Calls = std::vector<std::string>;
const std::vector<std::string> kStartUp{"checkDisplay",   "chooseControls", "showInstructions",
                                        "setLaneSteps",   "loadHighScores", "setDefaults"};
const std::vector<std::string> kGame{"askSettings", "setUpGame", "setUpLanes", "runGame"};

// Takes the left list by value, so joining onto kStartUp or kGame leaves those constants
// unchanged.
Calls operator+(Calls a, const Calls& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Driver, NoColourDisplayEndsAtOnceWithoutTouchingTheScoreFile) {
  Recorder r;
  r.display = false;
  EXPECT_EQ(r.run(), machine::ExitStatus::OwnExit);
  EXPECT_EQ(r.calls, (Calls{"checkDisplay", "endProgram 0"}));
}

TEST(Driver, LostGameShowsGameOverThenDeclinedReplaySavesAndEnds) {
  Recorder r;
  r.outcomes = {game::GameOutcome::GameOver};
  r.replies = {false};
  EXPECT_EQ(r.run(), machine::ExitStatus::OwnExit);
  const auto expected = kStartUp + kGame + Calls{"showGameOver", "askReplay", "saveHighScores", "clearScreen", "endProgram 0"};
  EXPECT_EQ(r.calls, expected);
}

TEST(Driver, AbortedGameClearsTheScreenInsteadOfGameOver) {
  Recorder r;
  r.outcomes = {game::GameOutcome::Aborted};
  r.replies = {false};
  r.run();
  // clearScreen comes twice: first in the place of showGameOver, then after the scores are saved.
  const auto expected = kStartUp + kGame + Calls{"clearScreen", "askReplay", "saveHighScores", "clearScreen", "endProgram 0"};
  EXPECT_EQ(r.calls, expected);
}

TEST(Driver, ReplayReturnsToTheSettingsWithoutRepeatingTheStartUp) {
  Recorder r;
  // Three games with the replies yes, yes, no: kGame is expected three times, kStartUp and
  // saveHighScores once.
  r.outcomes = {game::GameOutcome::Aborted, game::GameOutcome::GameOver, game::GameOutcome::GameOver};
  r.replies = {true, true, false};
  r.run();
  const auto expected = kStartUp + kGame + Calls{"clearScreen", "askReplay"} + kGame +
                        Calls{"showGameOver", "askReplay"} + kGame +
                        Calls{"showGameOver", "askReplay", "saveHighScores", "clearScreen", "endProgram 0"};
  EXPECT_EQ(r.calls, expected);
}

TEST(Driver, RunErrorEndsWithTheFatalReport) {
  Recorder r;
  r.outcomes = {game::GameOutcome::GameOver};
  r.replies = {false};
  // run() would build a fresh set of phases and lose the replacement below, so this test calls
  // runDriver and catches the end itself.
  auto p = r.phases();
  // The replacement records nothing, so loadHighScores does not appear in the list.
  p.loadHighScores = [] { throw files::RunError(files::ErrorCode::InputPastEnd, files::RaisePlace::NumberItemPastEnd); };
  machine::ExitStatus how{};
  try {
    runDriver(p);
  } catch (const machine::ProgramEnd& end) {
    how = end.how;
  }
  EXPECT_EQ(how, machine::ExitStatus::Fatal);
  EXPECT_EQ(r.calls.back(), "endProgram 1");
  EXPECT_EQ(r.calls.at(r.calls.size() - 2), "reportFatal Input past end");
}

TEST(Driver, RunCutFromOutsideEndsThroughEndProgram) {
  Recorder r;
  auto p = r.phases();
  // An Interruption carries its own exit status, which has to reach endProgram unchanged.
  p.askSettings = [] { throw machine::Interruption{machine::ExitStatus::Cut, "window closed"}; };
  machine::ExitStatus how{};
  try {
    runDriver(p);
  } catch (const machine::ProgramEnd& end) {
    how = end.how;
  }
  EXPECT_EQ(how, machine::ExitStatus::Cut);
  EXPECT_EQ(r.calls.back(), "endProgram 3");
}

// The learning environment runs the set-up in pieces: cut anywhere, two pieces run the phases of the whole, in
// the driver's order, and stop where the first game's ticks begin.
TEST(DriverSetUp, TwoPiecesCutAnywhereRunTheWholeSetUpInOrder) {
  // The set-up stops short of runGame, so the last phase of kGame is left out.
  const Calls whole = kStartUp + Calls{"askSettings", "setUpGame", "setUpLanes"};
  // The phase at the cut has to run in exactly one of the two pieces; running it twice or skipping
  // it would change the list. The casts rely on the phases being numbered without gaps from 0 to
  // FirstTick.
  for (int cut = 0; cut <= static_cast<int>(SetUpPhase::FirstTick); ++cut) {
    SCOPED_TRACE(cut);
    Recorder r;
    const Phases p = r.phases();
    EXPECT_TRUE(runSetUp(p, SetUpPhase::CheckDisplay, static_cast<SetUpPhase>(cut)));
    EXPECT_TRUE(runSetUp(p, static_cast<SetUpPhase>(cut)));
    EXPECT_EQ(r.calls, whole);
  }
}

}  // namespace
}  // namespace leaper::app
