// Music strings: notes, rests, tempo, octave, lengths and the foreground and background modes.
#pragma once

#include <string_view>

namespace leaper::machine {
class Machine;
}

namespace leaper::sound {

void playMusic(machine::Machine& m, std::string_view text);

}  // namespace leaper::sound
