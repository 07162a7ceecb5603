// The window platform: SDL's window, audio device, keyboard and joystick. The game runs on a thread of its own;
// the main thread runs SDL's event loop and presents the screen when it has changed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "platform/script.hpp"

namespace leaper::platform {

struct WindowOptions {
  int scale = 0;  // 0: the largest that fits the desktop, at most 4
  bool fullscreen = false;
  bool squarePixels = false;
  bool mute = false;
  int volume = 50;
  StartupDisplay display = StartupDisplay::Colour;
  std::vector<ScriptEvent> script;
};

class SdlPlatform final : public Platform {
 public:
  // Throws std::runtime_error with a readable message when no window can be opened.
  explicit SdlPlatform(const WindowOptions& options);
  ~SdlPlatform() override;

  // Runs `game` on the game thread while the calling (main) thread runs the window; returns when `game` has
  // returned.
  void run(const std::function<void()>& game);

  void connect(const Devices& devices) override;
  Nanos now() override;
  void waitUntil(Nanos deadline) override;
  void waitForKey() override;
  void poll() override;
  TimeOfDay timeOfDay() override;
  StickSample sampleStick() override;
  std::uint8_t equipmentByte() override;
  void setEquipmentByte(std::uint8_t value) override;
  std::uint8_t colourStatusPort() override;
  void endRun() override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace leaper::platform
