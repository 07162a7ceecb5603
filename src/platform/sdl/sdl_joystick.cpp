// The first joystick or game controller, and its latest axes.
#include "platform/sdl/sdl_joystick.hpp"

#include "platform/sdl/input_map.hpp"

namespace leaper::platform {

SdlJoystick::~SdlJoystick() { close(); }

void SdlJoystick::open(int deviceIndex) {
  if (SDL_IsGameController(deviceIndex)) {
    controller_ = SDL_GameControllerOpen(deviceIndex);
    joystick_ = controller_ != nullptr ? SDL_GameControllerGetJoystick(controller_) : nullptr;
  } else {
    joystick_ = SDL_JoystickOpen(deviceIndex);
  }
  if (joystick_ == nullptr) {
    controller_ = nullptr;
    return;
  }
  id_ = SDL_JoystickInstanceID(joystick_);
  const int x = controller_ != nullptr ? SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX)
                                       : SDL_JoystickGetAxis(joystick_, 0);
  const int y = controller_ != nullptr ? SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY)
                                       : SDL_JoystickGetAxis(joystick_, 1);
  std::lock_guard lock(mutex_);
  latest_ = screen::StickSample{window::stickAxisValue(x), window::stickAxisValue(y), std::nullopt, std::nullopt};
}

void SdlJoystick::openFirst() {
  for (int i = 0; i < SDL_NumJoysticks() && joystick_ == nullptr; ++i) open(i);
}

void SdlJoystick::close() {
  if (controller_ != nullptr)
    SDL_GameControllerClose(controller_);
  else if (joystick_ != nullptr)
    SDL_JoystickClose(joystick_);
  controller_ = nullptr;
  joystick_ = nullptr;
  id_ = -1;
}

void SdlJoystick::store(int axis, int value) {
  std::lock_guard lock(mutex_);
  latest_[static_cast<std::size_t>(axis)] = window::stickAxisValue(value);
}

void SdlJoystick::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_JOYDEVICEADDED:
      if (joystick_ == nullptr) open(event.jdevice.which);
      break;
    case SDL_JOYDEVICEREMOVED:
      if (event.jdevice.which == id_) {
        close();
        {
          std::lock_guard lock(mutex_);
          latest_ = screen::StickSample{};
        }
        openFirst();
      }
      break;
    case SDL_JOYAXISMOTION:
      if (controller_ == nullptr && event.jaxis.which == id_ && event.jaxis.axis < 2)
        store(event.jaxis.axis, event.jaxis.value);
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (controller_ != nullptr && event.caxis.which == id_) {
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) store(0, event.caxis.value);
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) store(1, event.caxis.value);
      }
      break;
    default:
      break;
  }
}

void SdlJoystick::setPosition(int x, int y) {
  std::lock_guard lock(mutex_);
  latest_ = screen::StickSample{x, y, std::nullopt, std::nullopt};
}

screen::StickSample SdlJoystick::sample() const {
  std::lock_guard lock(mutex_);
  return latest_;
}

}  // namespace leaper::platform
