// The question after every game: another one, or the end.
#pragma once


namespace leaper::screen {
class Machine;
}

namespace leaper::scores {

// True for Y, false for N; any other key is passed over.
bool askReplay(screen::Machine& m);

}  // namespace leaper::scores
