// The game's key reads: a poll, a blocking read of n keys, and emptying the queue.
#pragma once

#include <string>

#include "machine/input/key_codes.hpp"

namespace leaper::machine {
class Machine;
}

namespace leaper::input {

// Never waits, never echoes: "" when nothing is waiting, one character for an ordinary key, code 0 and the scan
// code for an extended key.
std::string readKey(machine::Machine& m);
// Waits for n keystrokes, no echo; an extended key yields only its code 0.
std::string waitKeys(machine::Machine& m, int n);
// The game's pause: waits for n keystrokes as waitKeys does, with the host told that the game is paused until they
// have come (or the wait is cut short).
std::string waitKeysPaused(machine::Machine& m, int n);
// Discards every waiting keystroke, those that are due at this moment included.
void flushKeyboard(machine::Machine& m);
// Sleeps in the host's key wait until a keystroke is waiting, and takes none.
void awaitKeystroke(machine::Machine& m);
// Sleeps in the platform's key wait until a keystroke is there, and takes it.
Keystroke nextKeystroke(machine::Machine& m);

}  // namespace leaper::input
