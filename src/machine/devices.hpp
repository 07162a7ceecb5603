// The state that the platform's own threads share with the game: the screen, the key queue and the tone
// timeline. Built first and handed to both the platform and the Machine; each member locks for itself.
#pragma once

#include "machine/input/key_queue.hpp"
#include "machine/sound/tone_timeline.hpp"
#include "machine/video/video_memory.hpp"

namespace leaper::machine {

struct Devices {
  // A platform that watches the screen's states (see DisplayWatcher) names its watcher here.
  explicit Devices(video::DisplayWatcher* watcher = nullptr) : display(watcher) {}

  video::Display display;
  input::KeyQueue keys;
  sound::ToneTimeline tones;
};

}  // namespace leaper::machine
