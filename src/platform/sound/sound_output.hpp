// The window's sound output, as the window drives it: told by the game thread when the tone timeline may have
// changed, looked at by the main thread, stopped and described for the statistics. Free of any sound library.
#pragma once

#include <chrono>
#include <string>

namespace leaper::platform::sound {

class SoundOutput {
 public:
  using Nanos = std::chrono::nanoseconds;
  virtual ~SoundOutput() = default;

  // The game thread, before each of its waits: the timeline may have changed. True when the main thread must look
  // (update()) for the change to be heard.
  virtual bool noticeTimeline() = 0;
  // The main thread's look, at platform time `now`; whether it must look every so often now.
  virtual void update(Nanos now) = 0;
  virtual bool needsLooks() const = 0;
  // Stops the output (the game has ended) and says what device it had and how it fared, for the statistics.
  virtual std::string stopAndDescribe() = 0;
};

}  // namespace leaper::platform::sound
