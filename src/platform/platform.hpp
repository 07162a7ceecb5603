// The one door to the outside: a monotonic clock with "wait until", the time of day, input, the joystick, the
// start-up display, and the run's end. Two implementations: the window (sdl/) and virtual time (headless/).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

namespace leaper::screen {
class Display;
class KeyQueue;
class ToneTimeline;
}  // namespace leaper::screen

namespace leaper::platform {

using Nanos = std::chrono::nanoseconds;

struct TimeOfDay {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
};

// One joystick sample: first x, first y, second x, second y, each 0-255, or nullopt for an axis that did not
// respond.
using StickSample = std::array<std::optional<int>, 4>;

// What the start-up display check finds: a colour display; a monochrome one with a colour display beside it;
// a monochrome one alone.
enum class StartupDisplay { Colour, Mono, MonoOnly };

// The services' state that the platform's own threads touch; each member locks for itself.
struct Devices {
  screen::Display& display;
  screen::KeyQueue& keys;
  screen::ToneTimeline& tones;
};

// Every call is made from the game thread. The headless platform delivers the scripted events that are due at
// the start of every call (the same-instant rule), and those falling inside a wait at their own times.
class Platform {
 public:
  virtual ~Platform() = default;

  // Called once by the Machine that the platform serves.
  virtual void connect(const Devices& devices) = 0;

  // Time since the run started.
  virtual Nanos now() = 0;
  // Sleeps until the deadline (returns at once when it has passed). Throws RunCut when the run is ended from
  // outside.
  virtual void waitUntil(Nanos deadline) = 0;
  // Blocks until the key queue holds a keystroke. Throws RunCut when the run is ended from outside (or, headless,
  // when the script has no key left).
  virtual void waitForKey() = 0;
  // Delivers what is due, without waiting: the call a key poll makes.
  virtual void poll() = 0;

  virtual TimeOfDay timeOfDay() = 0;
  virtual StickSample sampleStick() = 0;

  // The start-up display, standing in for the equipment byte and the colour adapter's status port.
  virtual std::uint8_t equipmentByte() = 0;
  virtual void setEquipmentByte(std::uint8_t value) = 0;
  virtual std::uint8_t colourStatusPort() = 0;

  // endProgram has run: close the window; nothing more is delivered and no wait blocks any more.
  virtual void endRun() = 0;
};

}  // namespace leaper::platform
