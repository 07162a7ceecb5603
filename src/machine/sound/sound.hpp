// Tones as the game plays them: the tone rule (a new tone starts only when the previous one has ended), the
// music state, and stopping all sound.
#pragma once

#include "machine/sound/tone_timeline.hpp"

namespace leaper::machine {
class Machine;
}

namespace leaper::sound {

struct MusicState {
  int tempo = 120;
  int octave = 4;
  int noteLength = 4;
  int articulation = 0;  // 0 normal, 1 legato, 2 staccato
  bool background = false;
  friend bool operator==(const MusicState&, const MusicState&) = default;
};

// The tone timeline is shared with the sound output (devices.hpp); the music state is the game thread's own.
struct Sound {
  ToneTimeline& timeline;
  MusicState music;
};

void playTone(machine::Machine& m, int frequency, double ticks);
// Silences the speaker at once and empties the queue.
void stopSound(machine::Machine& m);

// Queues one entry (frequency 0 for silence) of 1 ... 65535 units by the tone rule of the current mode:
// foreground waits until the previous entry has ended; background waits only while the queue is full.
void queueTone(machine::Machine& m, int frequency, int units);

}  // namespace leaper::sound
