// SDL's controllers, joysticks and cursor keys in the terms of stick_mapping.hpp.
#include "platform/sdl/sdl_joystick.hpp"

#include <array>
#include <utility>

namespace leaper::platform::sdl {
namespace {

// The keys that stand in for the stick, by key code (following the layout) or, on the keypad, by scan code
// (whatever Num Lock makes of them): the same keys that steer the frog in keyboard mode.
constexpr std::array<std::pair<SDL_Keycode, live::StickDirection>, 8> kStandInKeys{{
    {SDLK_UP, live::StickDirection::Up},
    {SDLK_DOWN, live::StickDirection::Down},
    {SDLK_LEFT, live::StickDirection::Left},
    {SDLK_RIGHT, live::StickDirection::Right},
    {SDLK_8, live::StickDirection::Up},
    {SDLK_2, live::StickDirection::Down},
    {SDLK_4, live::StickDirection::Left},
    {SDLK_6, live::StickDirection::Right},
}};

constexpr std::array<std::pair<SDL_Scancode, live::StickDirection>, 4> kStandInKeypad{{
    {SDL_SCANCODE_KP_8, live::StickDirection::Up},
    {SDL_SCANCODE_KP_2, live::StickDirection::Down},
    {SDL_SCANCODE_KP_4, live::StickDirection::Left},
    {SDL_SCANCODE_KP_6, live::StickDirection::Right},
}};

// Gives nothing for a key in neither table, and handle() then leaves the mapping alone.
std::optional<live::StickDirection> standInDirection(const SDL_Keysym& key) {
  for (const auto& [scancode, direction] : kStandInKeypad)
    if (key.scancode == scancode) return direction;
  for (const auto& [keycode, direction] : kStandInKeys)
    if (key.sym == keycode) return direction;
  return std::nullopt;
}

// Read in both directions: buttonOf() translates events with it, and open() walks it to ask for
// the D-pad's state. The range test in open() needs the four D-pad values of
// live::ControllerButton to stay next to each other.
constexpr std::array<std::pair<SDL_GameControllerButton, live::ControllerButton>, 10> kButtons{{
    {SDL_CONTROLLER_BUTTON_A, live::ControllerButton::A},
    {SDL_CONTROLLER_BUTTON_B, live::ControllerButton::B},
    {SDL_CONTROLLER_BUTTON_X, live::ControllerButton::X},
    {SDL_CONTROLLER_BUTTON_Y, live::ControllerButton::Y},
    {SDL_CONTROLLER_BUTTON_START, live::ControllerButton::Start},
    {SDL_CONTROLLER_BUTTON_BACK, live::ControllerButton::Back},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, live::ControllerButton::DpadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, live::ControllerButton::DpadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, live::ControllerButton::DpadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, live::ControllerButton::DpadRight},
}};

// A button outside the table, such as a shoulder button, becomes Other and is still passed to the
// mapping.
live::ControllerButton buttonOf(int sdlButton) {
  for (const auto& [sdl, button] : kButtons)
    if (sdl == sdlButton) return button;
  return live::ControllerButton::Other;
}

}  // namespace

SdlJoystick::~SdlJoystick() { close(); }

// Prefers SDL's controller interface, which knows the device's layout, and falls back to the raw
// joystick. Afterwards joystick_ tells whether a device is open, and controller_ which of the two
// interfaces its events are taken from. Expects no device to be open, since the handles are
// overwritten.
void SdlJoystick::open(int deviceIndex) {
  if (SDL_IsGameController(deviceIndex)) {
    controller_ = SDL_GameControllerOpen(deviceIndex);
    // This joystick belongs to the controller and goes with it, so close() never closes both.
    joystick_ = controller_ != nullptr ? SDL_GameControllerGetJoystick(controller_) : nullptr;
  } else {
    joystick_ = SDL_JoystickOpen(deviceIndex);
  }
  if (joystick_ == nullptr) {
    controller_ = nullptr;
    return;
  }
  // The device index serves only for opening and shifts as devices come and go; later events name
  // the device by this instance id.
  id_ = SDL_JoystickInstanceID(joystick_);
  if (controller_ != nullptr) {
    const char* name = SDL_GameControllerName(controller_);
    mapping_.attach(id_, name != nullptr ? name : "",
                    SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX),
                    SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY));
    // A D-pad held while the controller is plugged in counts at once (the other buttons count from their next
    // press).
    for (const auto& [sdl, button] : kButtons)
      if (button >= live::ControllerButton::DpadUp && button <= live::ControllerButton::DpadRight &&
          SDL_GameControllerGetButton(controller_, sdl) != 0)
        mapping_.buttonChanged(id_, button, true);
  } else {
    const char* name = SDL_JoystickName(joystick_);
    const int axes = SDL_JoystickNumAxes(joystick_);
    // An axis the device lacks counts as centred. Axes 0 and 1 are the numbers handle() also uses
    // for a controller's left stick.
    mapping_.attach(id_, name != nullptr ? name : "", axes > 0 ? SDL_JoystickGetAxis(joystick_, 0) : 0,
                    axes > 1 ? SDL_JoystickGetAxis(joystick_, 1) : 0);
    if (SDL_JoystickNumHats(joystick_) > 0) mapping_.hatMoved(id_, SDL_JoystickGetHat(joystick_, 0));
  }
}

// Stops at the first device that opens; one that fails leaves joystick_ null, and the loop tries
// the next.
void SdlJoystick::openFirst() {
  for (int i = 0; i < SDL_NumJoysticks() && joystick_ == nullptr; ++i) open(i);
}

// May be called again with nothing open, as the destructor does after a removal, because both
// handles are cleared here.
void SdlJoystick::close() {
  if (controller_ != nullptr)
    SDL_GameControllerClose(controller_);
  else if (joystick_ != nullptr)
    SDL_JoystickClose(joystick_);
  controller_ = nullptr;
  joystick_ = nullptr;
  id_ = -1;
}

// Feeds one event to the mapping and publishes the resulting stick state for sample(). Only the
// controller button cases can return a button; the others return nothing even when they moved the
// stick.
std::optional<live::ControllerButton> SdlJoystick::handle(const SDL_Event& event) {
  std::optional<live::ControllerButton> pressed;
  switch (event.type) {
    case SDL_JOYDEVICEADDED:
    case SDL_CONTROLLERDEVICEADDED:
      // A controller announces itself twice, as a joystick and as a controller; the first one opens it.
      if (joystick_ == nullptr) open(event.jdevice.which);
      break;
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEREMOVED:
      // For a removal `which` is the instance id, while for an addition it is the device index.
      // The old handles must be closed before openFirst(), whose loop runs only while joystick_ is
      // null.
      if (mapping_.detach(event.jdevice.which)) {
        close();
        openFirst();
      }
      break;
    case SDL_JOYAXISMOTION:
      // An opened controller also sends raw joystick events. They are skipped here and for the
      // hat, or one movement would arrive twice, the second time in the device's own axis
      // numbering.
      if (controller_ == nullptr) mapping_.axisMoved(event.jaxis.which, event.jaxis.axis, event.jaxis.value);
      break;
    case SDL_JOYHATMOTION:
      if (controller_ == nullptr && event.jhat.hat == 0) mapping_.hatMoved(event.jhat.which, event.jhat.value);
      break;
    case SDL_CONTROLLERAXISMOTION:
      // The left stick is handed on as axes 0 and 1, like a raw joystick's; the right stick and
      // the triggers are ignored.
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
        mapping_.axisMoved(event.caxis.which, 0, event.caxis.value);
      else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        mapping_.axisMoved(event.caxis.which, 1, event.caxis.value);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      pressed = mapping_.buttonChanged(event.cbutton.which, buttonOf(event.cbutton.button),
                                     event.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // The scan code goes along to tell physical keys apart: the up arrow and 8 both mean Up, and
      // one can be released while the other is held.
      if (const auto direction = standInDirection(event.key.keysym))
        mapping_.keyChanged(event.key.keysym.scancode, *direction, event.type == SDL_KEYDOWN);
      break;
    case SDL_WINDOWEVENT:
      // A key let go while another window has the focus is not reported here, and its direction
      // could otherwise stay held.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) mapping_.releaseKeys();
      break;
    default:
      // Events of other types leave the mapping untouched, so nothing is published and the lock is
      // not taken.
      return std::nullopt;
  }
  publish();
  return pressed;
}

// The lock covers only the copy into latest_, not the mapping. Whatever changes mapping_ must
// therefore stay on one thread; another thread may only call sample().
void SdlJoystick::publish() {
  const auto now = mapping_.sample();
  std::lock_guard lock(mutex_);
  latest_ = now;
}

void SdlJoystick::setPosition(int x, int y) {
  mapping_.place(x, y);
  publish();
}

// Returns a copy made under the lock, so a reader never gets a half-written sample. It is the
// state as last published; nothing is polled from the device here.
machine::StickSample SdlJoystick::sample() const {
  std::lock_guard lock(mutex_);
  return latest_;
}

}  // namespace leaper::platform::sdl
