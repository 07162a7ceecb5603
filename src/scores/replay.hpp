// The question after every game: another one, or the end.
#pragma once


namespace leaper::machine {
class Machine;
}

namespace leaper::scores {

// True for Y, false for N; any other key is passed over.
bool askReplay(machine::Machine& m);

}  // namespace leaper::scores
