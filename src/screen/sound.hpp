// Tones and music strings: a timeline of square-wave tones with exact start and end times, the rule that a new
// tone starts only when the previous one has ended, and the synthesis that turns the timeline into samples.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace leaper::screen {

class Machine;
using Nanos = std::chrono::nanoseconds;

// One 1/32 clock-tick unit is 2048 / 1193180 s.
inline constexpr double kToneUnitSeconds = 2048.0 / 1193180.0;

// The tone timeline, shared between the game thread (which adds and cuts entries) and the audio output
// (which renders it). Every member is safe to call from any thread.
class ToneTimeline {
 public:
  struct Entry {
    Nanos start;
    Nanos end;
    int frequency;  // 0 for silence
  };

  // Renders samples for the platform times start, start + 1/sampleRate, ... into out, values in -1 ... 1.
  void render(Nanos start, int sampleRate, std::span<float> out) const;

  // The end time of the last entry (or zero when there is none).
  Nanos lastEnd() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  friend struct SoundAccess;
};

struct MusicState {
  int tempo = 120;
  int octave = 4;
  int noteLength = 4;
  int articulation = 0;  // 0 normal, 1 legato, 2 staccato
  bool background = false;
};

struct Sound {
  ToneTimeline timeline;
  MusicState music;
};

void playTone(Machine& m, int frequency, double ticks);
void playMusic(Machine& m, std::string_view text);
// Silences the speaker at once and empties the queue.
void stopSound(Machine& m);

// The run's sound as a WAV file (48 kHz, mono, 16 bit) from time 0 to `end`. Returns false when it cannot be
// written.
bool writeWavFile(const std::string& path, const ToneTimeline& timeline, Nanos end);

}  // namespace leaper::screen
