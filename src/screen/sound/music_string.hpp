// Music strings: notes, rests, tempo, octave, lengths and the foreground and background modes.
#pragma once

#include <string_view>

namespace leaper::screen {

class Machine;

void playMusic(Machine& m, std::string_view text);

}  // namespace leaper::screen
