// The door to the outside world, declared here by the services that call it and implemented by each platform:
// a monotonic clock with "wait until", the time of day, key waits, the joystick, the start-up display, and the
// program's end. Presenting the screen and playing the tones are the platform's own business: it reads the
// shared devices (devices.hpp).
#pragma once

#include <array>
#include <chrono>
#include <optional>

namespace leaper::machine {

using Nanos = std::chrono::nanoseconds;

struct TimeOfDay {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;

  // The time of day so many hundredths of a second after midnight (a whole day or more wraps round).
  static constexpr TimeOfDay afterMidnight(long long hundredthsOfDay) {
    const long long t = hundredthsOfDay % (24LL * 360000);
    return TimeOfDay{static_cast<int>(t / 360000), static_cast<int>(t / 6000 % 60), static_cast<int>(t / 100 % 60),
                     static_cast<int>(t % 100)};
  }
};

// One joystick sample: first x, first y, second x, second y, each 0-255, or nullopt for an axis that did not
// respond.
using StickSample = std::array<std::optional<int>, 4>;

// What the start-up display check finds: a colour display; a monochrome one with a colour display beside it;
// a monochrome one alone.
enum class StartupDisplay { Colour, Mono, MonoOnly };

// How the player steers, as chosen before the first game.
enum class PlayerControl { Keyboard, Joystick };

// Every call is made from the game thread. Scripted events due at the start of a call are delivered before it
// does its work (the same-instant rule), and those falling inside a wait at their own times.
class Host {
 public:
  virtual ~Host() = default;

  // Time since the run started.
  virtual Nanos now() = 0;
  // Sleeps until the deadline (returns at once when it has passed). Throws Interruption when the run is ended
  // from outside.
  virtual void waitUntil(Nanos deadline) = 0;
  // Blocks until the key queue holds a keystroke. Throws Interruption when the run is ended from outside (or,
  // headless, when the script has no key left).
  virtual void waitForKey() = 0;
  // Delivers what is due, without waiting: the call a key poll makes.
  virtual void poll() = 0;

  virtual TimeOfDay timeOfDay() = 0;
  virtual StickSample sampleStick() = 0;
  // Which displays the machine has; asked when the machine is built.
  virtual StartupDisplay startupDisplay() = 0;

  // The program is about to end on a line the player must read (a run error's report, "*Break*"): a platform
  // that shows a window keeps the screen as it stands now on view after the end, until a key or for `atMost`.
  // Others have nothing to keep.
  virtual void holdScreen(Nanos atMost) { (void)atMost; }

  // What the game does that the PC's screen does not show, for a platform that can show it beside the screen (a
  // window's title): the control the player has chosen, and the start and the end of the game's pause. Nothing
  // of the run depends on them; a platform with nowhere to show them ignores them.
  virtual void controlChosen(PlayerControl control) { (void)control; }
  virtual void pauseChanged(bool paused) { (void)paused; }

  // The program has ended (endProgram's last step): the window closes, nothing more is delivered and no wait
  // blocks any more.
  virtual void finish() = 0;
};

}  // namespace leaper::machine
