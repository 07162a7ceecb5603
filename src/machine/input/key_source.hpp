// What the game's key reads take their keystrokes from when something stands between them and the key queue:
// a recording watches every read, a playback answers every read from the recording. Without one the reads take
// from the key queue itself.
#pragma once

#include <optional>

#include "machine/input/key_codes.hpp"
#include "machine/input/key_queue.hpp"

namespace leaper::input {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // One read of the key queue: the keystroke it gives, or nullopt when nothing is waiting.
  virtual std::optional<Keystroke> take(KeyQueue& queue) = 0;
};

}  // namespace leaper::input
