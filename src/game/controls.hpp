// The controls of a game tick: one key from the keyboard, translated to a control code, or the joystick.
#pragma once

#include <string_view>

#include "game/game_state.hpp"

namespace leaper::game {

// The control codes: the characters of the keys 8, 2, 4 and 6 move the frog, Esc pauses and 1 aborts the game.
// Cursor keys, F10 and the joystick stand in for them.
inline constexpr int kHopUp = '8';
inline constexpr int kHopDown = '2';
inline constexpr int kHopLeft = '4';
inline constexpr int kHopRight = '6';
inline constexpr int kPauseKey = 27;
inline constexpr int kAbortKey = '1';

// The control code of a keystroke as readKey returns it: "" gives 0; an ordinary character its code; an
// extended key (code 0, then its scan code) the code of its stand-in digit, or 0 for a key without one.
int controlCode(std::string_view keystroke);

// The hop the first joystick's coordinates ask for: one axis off-centre and the other centred, else 0.
int stickControl(int stickX, int stickY);

enum class ControlRead {
  Read,    // keyCode is set
  Paused,  // Esc and the keystroke that ended the pause were read; the tick goes back to its countdown display
  Abort,   // the abort key: the game ends at once
};

ControlRead readControls(machine::Machine& m, GameState& g);

}  // namespace leaper::game
