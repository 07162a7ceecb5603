// The device that steers the PC's joystick: the first game controller or plain joystick, opened and read on the
// main thread, or the keyboard's cursor keys while there is none. Devices that come and go while the game runs
// are picked up. The latest axes are shared with the game thread under a lock.
#pragma once

#include <SDL.h>

#include <mutex>
#include <optional>
#include <string>

#include "platform/live/stick_mapping.hpp"
#include "machine/host.hpp"
#include "machine/input/key_codes.hpp"

namespace leaper::platform::sdl {

class SdlJoystick {
 public:
  SdlJoystick() = default;
  ~SdlJoystick();
  SdlJoystick(const SdlJoystick&) = delete;
  SdlJoystick& operator=(const SdlJoystick&) = delete;

  // Main thread: device arrivals and removals, axis, hat and button motion, the stand-in keys and the loss of
  // the keyboard. Returns the controller button pressed on the steering device, for the prompts to answer.
  std::optional<live::ControllerButton> handle(const SDL_Event& event);
  bool present() const { return joystick_ != nullptr; }
  // A scripted position of the first joystick; the device's (or the stand-in keys') next motion overrides it.
  void setPosition(int x, int y);
  // "keyboard" or the steering device's name.
  std::string steering() const { return mapping_.steering(); }

  // Any thread: the latest axes.
  machine::StickSample sample() const;

 private:
  void openFirst();
  void open(int deviceIndex);
  void close();
  void publish();

  SDL_GameController* controller_ = nullptr;
  SDL_Joystick* joystick_ = nullptr;
  SDL_JoystickID id_ = -1;
  live::StickMapping mapping_;
  mutable std::mutex mutex_;
  machine::StickSample latest_ = live::StickMapping{}.sample();
};

}  // namespace leaper::platform::sdl
