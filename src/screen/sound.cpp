// Stand-in until sound is built.
#include "screen/sound.hpp"

#include "screen/machine.hpp"

namespace leaper::screen {
// Keeps the sound interface callable but silent: rendering overwrites the whole buffer with zeros,
// and no call touches the machine.
void ToneTimeline::render(Nanos, int, std::span<float> out) const {
  for (auto& s : out) s = 0.0F;
}
// Zero is the declared answer for an empty timeline.
Nanos ToneTimeline::lastEnd() const { return Nanos{0}; }
void playTone(Machine&, int, double) {}
void playMusic(Machine&, std::string_view) {}
void stopSound(Machine&) {}
bool writeWavFile(const std::string&, const ToneTimeline&, Nanos) { return true; }
}  // namespace leaper::screen
