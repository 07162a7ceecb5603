// The board's verification of a run: the recording is played back headless, as `leaper --headless --playback`
// plays it, within bounds on its virtual length and on the processor time it may take, and what the replay found
// is what the board keeps. Nothing a client says about a score is read: every figure comes from the replay.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/host.hpp"

namespace leaper::board {

// The program version whose recordings this board plays back (only the same version's game is the same game).
std::string_view programVersion();

struct ReplayLimits {
  // The longest run, in the game's own (virtual) time.
  machine::Nanos virtualLength = std::chrono::hours(6);
  // The most processor time one replay may take.
  std::chrono::milliseconds cpuTime{2000};
};

// One game of the run, as the replay played it.
struct GameResult {
  double score = 0;
  double skill = 0;
  double speed = 0;
  int level = 0;
  machine::Nanos start{0};   // when its settings were done, from the run's start
  machine::Nanos length{0};  // from there to its last frog
  // The name the player typed into the game's own prompt for it (empty when it did not reach the table).
  std::string name;
};

struct ReplayResult {
  // Empty when the run is accepted; otherwise why not, in plain words.
  std::string refusal;
  std::vector<GameResult> games;
  // The game's random seed as the run's clock gave it (minutes * 100 + seconds of the rounded time of day): one
  // of the game's 3,600 games. nullopt when the run never read the clock.
  std::optional<int> seed;
  // The replay was stopped by a stop signal of the board's own process, not by anything in the run: the board
  // is going down, and the run is neither accepted nor refused.
  bool interrupted = false;

  bool accepted() const { return refusal.empty() && !interrupted; }
};

// Plays the recording back. A run is accepted when the playback matches the recording to its last line and at
// least one game reached its end there (the recorded run may have gone on, or been closed, after that); it is
// refused when the bytes are no recording of this program's version, stop matching the program, end before any
// game does, or go past a limit.
ReplayResult replayRun(std::string_view recording, const ReplayLimits& limits = {});

// The seed the program draws from this time of day: rounded to the second, minutes * 100 + seconds.
int seedOfClock(const machine::TimeOfDay& clock);

}  // namespace leaper::board
