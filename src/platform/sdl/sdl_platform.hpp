// The window platform: SDL's window, keyboard and joystick, and the sound output it is given. The game runs on a
// thread of its own; the main thread runs SDL's event loop and presents the screen when it has changed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/live/flash_keeper.hpp"
#include "platform/live/settings.hpp"
#include "platform/run/script.hpp"
#include "platform/sound/sound_output.hpp"
#include "machine/devices.hpp"
#include "machine/host.hpp"

namespace leaper::platform::sdl {

struct WindowOptions {
  int scale = 0;  // 0: the largest that fits the desktop, at most 4 (5 with the 4:3 picture)
  bool fullscreen = false;
  bool squarePixels = false;
  bool mute = false;
  int volume = 50;
  // The sound and video libraries' own messages reach the terminal; otherwise only the program's own do.
  bool verbose = false;
  machine::StartupDisplay display = machine::StartupDisplay::Colour;
  std::vector<run::ScriptEvent> script;
  // A playback watched faster: the game's time runs this many times as fast as real time, without sound.
  int pace = 1;
  // The player's settings (live/settings.hpp), changed by the window's sound keys (F11 mutes, Ctrl+Page Up and
  // Ctrl+Page Down change the loudness) and written to `settingsPath` when they change (empty: kept nowhere).
  // `mute` and `volume` above are what the run starts with.
  live::PlayerSettings settings;
  std::string settingsPath;
};

// The keeper of the screen's flashes that a window presents from: built before the devices, which are built
// with it as their display's watcher (machine::Devices devices(&flashes)), and handed to the window.
live::FlashKeeper windowFlashKeeper();

// SDL's own sound device (the fallback where no sound server answers), at loudness `volume`; the sound libraries'
// lines reach the terminal only when `verbose` asks for them. When there is no sound it plays silently and says
// so in one line of its own.
std::unique_ptr<sound::SoundOutput> openSdlSound(const sound::OutputWiring& wiring, int volume, bool verbose);

class SdlPlatform final : public machine::Host {
 public:
  // `flashes` watches `devices.display` and outlives the window. The sound output comes from `openSound`, once the
  // window is there, unless `options.mute` (no factory: no sound); when the loudness changes it comes from
  // `soundAt(volume)` instead, if given (else the loudness takes effect at the next start). Throws
  // std::runtime_error with a readable message when no window can be opened.
  SdlPlatform(machine::Devices& devices, const WindowOptions& options, live::FlashKeeper& flashes,
              const sound::OutputFactory& openSound,
              std::function<sound::OutputFactory(int volume)> soundAt = {});
  ~SdlPlatform() override;

  // Runs `game` on the game thread while the calling (main) thread runs the window; returns when `game` has
  // returned.
  void run(const std::function<void()>& game);

  // Host, on the game thread: the clock and the waits, which a cut from the main thread wakes.
  machine::Nanos now() override;
  void waitUntil(machine::Nanos deadline) override;
  void waitForKey() override;
  void poll() override;
  // The inputs the main thread keeps, and the end.
  machine::TimeOfDay timeOfDay() override;
  machine::StickSample sampleStick() override;
  machine::StartupDisplay startupDisplay() override;
  void holdScreen(machine::Nanos atMost) override;
  // Shown in the window's title.
  void controlChosen(machine::PlayerControl control) override;
  void pauseChanged(bool paused) override;
  void finish() override;
  // A wait for another program (its lock on a file), on the game thread: closing the window or a stop signal ends it.
  void waitOutside(machine::Nanos length);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace leaper::platform::sdl
