// The question after every game: another one, or the end.
#include <string>

#include "frontend/front_end.hpp"
#include "scores/high_scores.hpp"
#include "scores/replay.hpp"
#include "machine/input/key_reads.hpp"
#include "machine/machine.hpp"

namespace leaper::scores {

bool askReplay(machine::Machine& m) {
  video::printLineEnd(m);
  video::printLineEnd(m);
  video::printText(m, "WOULD YOU LIKE TO PLAY AGAIN (y/n)? ");
  // The keyboard is not emptied first: a Y or N already waiting answers at once. Between keys the game sleeps
  // in the platform's key wait; the keys are still taken one at a time, as a poll would.
  for (;;) {
    const std::string key = input::readKey(m);
    if (key.empty()) {
      input::awaitKeystroke(m);
      continue;
    }
    const std::string answer = frontend::toUpperKey(key);
    if (answer == "Y") return true;
    if (answer == "N") return false;
  }
}

}  // namespace leaper::scores
