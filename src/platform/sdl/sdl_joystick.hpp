// The first joystick or game controller, opened and read on the main thread, and its latest axes shared with the
// game thread under a lock. Joysticks that come and go while the game runs are picked up.
#pragma once

#include <SDL.h>

#include <mutex>

#include "screen/host.hpp"

namespace leaper::platform {

class SdlJoystick {
 public:
  SdlJoystick() = default;
  ~SdlJoystick();
  SdlJoystick(const SdlJoystick&) = delete;
  SdlJoystick& operator=(const SdlJoystick&) = delete;

  // Main thread: device arrivals and removals, axis motion.
  void handle(const SDL_Event& event);
  bool present() const { return joystick_ != nullptr; }
  // A scripted position of the first joystick; the device's next motion overrides it.
  void setPosition(int x, int y);

  // Any thread: the latest axes; nullopt axes where no joystick answers.
  screen::StickSample sample() const;

 private:
  void openFirst();
  void open(int deviceIndex);
  void close();
  void store(int axis, int value);

  SDL_GameController* controller_ = nullptr;
  SDL_Joystick* joystick_ = nullptr;
  SDL_JoystickID id_ = -1;
  mutable std::mutex mutex_;
  screen::StickSample latest_{};
};

}  // namespace leaper::platform
