// The state that the platform's own threads share with the game: the screen, the key queue and the tone
// timeline. Built first and handed to both the platform and the Machine; each member locks for itself.
#pragma once

#include "screen/input/key_queue.hpp"
#include "screen/sound/tone_timeline.hpp"
#include "screen/video/video_memory.hpp"

namespace leaper::screen {

struct Devices {
  // A platform that watches the screen's states (see DisplayWatcher) names its watcher here.
  explicit Devices(DisplayWatcher* watcher = nullptr) : display(watcher) {}

  Display display;
  KeyQueue keys;
  ToneTimeline tones;
};

}  // namespace leaper::screen
