// The window's sound outputs, as the window drives them: told by the game thread when the tone timeline may have
// changed, stopped and described for the statistics; and, only for an output that needs them, looked at by the
// main thread. Free of any sound library.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/sound/timeline_frontier.hpp"

namespace leaper::sound {
class ToneTimeline;
}

namespace leaper::platform::sound {

class MainThreadLooks;

class SoundOutput {
 public:
  virtual ~SoundOutput() = default;

  // The game thread, before each of its waits: the timeline may have changed. The output wakes whatever must hear
  // of the change for it to be heard (its own thread, or the main thread).
  virtual void noticeTimeline() = 0;
  // Stops the output (the game has ended) and says what device it had and how it fared, for the statistics.
  virtual std::string stopAndDescribe() = 0;
  // The looks the output needs from the main thread; none (null) for an output that does all its work on threads of
  // its own.
  virtual MainThreadLooks* mainThreadLooks() { return nullptr; }
};

// An output some of whose work only the main thread may do (SDL's device is opened and closed there). The main
// thread looks after each of its wakes, and every so often while the output asks for that.
class MainThreadLooks {
 public:
  using Nanos = std::chrono::nanoseconds;

  // The main thread's look, at platform time `now`.
  virtual void update(Nanos now) = 0;
  // Whether the main thread must look every so often now, besides when it is woken.
  virtual bool needsLooks() const = 0;

 protected:
  ~MainThreadLooks() = default;
};

// What the window hands the output it opens: the tone timeline, the platform clock, how far the game has settled
// the timeline (for an output that waits for that), and a wake-up of the main thread (for one that needs its looks).
// Each is the window's, and outlives the output.
struct OutputWiring {
  const leaper::sound::ToneTimeline& tones;
  std::function<std::chrono::nanoseconds()> clock;
  TimelineFrontier& frontier;
  std::function<void()> wakeMainThread;
};

// Opens the window's sound output (null: the window plays silently).
using OutputFactory = std::function<std::unique_ptr<SoundOutput>(const OutputWiring&)>;

}  // namespace leaper::platform::sound
