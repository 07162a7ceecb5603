// The question after every game: another one, or the end.
#include <string>

#include "frontend/front_end.hpp"
#include "scores/high_scores.hpp"
#include "scores/replay.hpp"
#include "screen/input/key_reads.hpp"
#include "screen/machine.hpp"

namespace leaper::scores {

bool askReplay(screen::Machine& m) {
  screen::printLineEnd(m);
  screen::printLineEnd(m);
  screen::printText(m, "WOULD YOU LIKE TO PLAY AGAIN (y/n)? ");
  // The keyboard is not emptied first: a Y or N already waiting answers at once. Between keys the game sleeps
  // in the platform's key wait; the keys are still taken one at a time, as a poll would.
  for (;;) {
    const std::string key = screen::readKey(m);
    if (key.empty()) {
      screen::awaitKeystroke(m);
      continue;
    }
    const std::string answer = frontend::toUpperKey(key);
    if (answer == "Y") return true;
    if (answer == "N") return false;
  }
}

}  // namespace leaper::scores
