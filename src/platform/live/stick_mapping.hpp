// How the devices of a desktop steer the PC's joystick: a game controller's left stick and D-pad, a plain
// joystick's first two axes and first hat, or, while no device is attached, the keyboard's cursor keys; and what
// steers. Free of SDL, so that it can
// be tested with made-up events; sdl_joystick.cpp feeds it SDL's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/host.hpp"
#include "machine/input/key_codes.hpp"

namespace leaper::platform::live {

// A device axis, -32768 ... 32767, on the PC's scale 0-255; the device's centre 0 is 128 (and -1 is 127).
constexpr int stickAxisValue(int axis) {
  const long clamped = axis < -32768 ? -32768 : axis > 32767 ? 32767 : axis;
  return static_cast<int>(((clamped + 32768) * 255 + 32767) / 65535);
}

inline constexpr int kStickLow = 0;
inline constexpr int kStickCentre = 128;
inline constexpr int kStickHigh = 255;

enum class StickDirection : std::uint8_t { Up, Down, Left, Right };

// The controller buttons that mean something here: A, B, X and Y are the face buttons by their places in the common
// layout (A the lowest, B the right one, X the left one, Y the top one).
enum class ControllerButton : std::uint8_t { Other, Start, Back, DpadUp, DpadDown, DpadLeft, DpadRight, A, B, X, Y };

// A hat's position, as bits: up 1, right 2, down 4, left 8 (a diagonal sets two).
inline constexpr unsigned kHatUp = 1, kHatRight = 2, kHatDown = 4, kHatLeft = 8;

class StickMapping {
 public:
  // A device has been opened and steers from now on, with its axes where they stand. Until it is detached
  // every other device is ignored.
  void attach(int id, std::string name, int rawX, int rawY);
  // A device has gone. True when it was the steering one: the stick is centred (or the keyboard steers again)
  // and the platform may attach another.
  bool detach(int id);
  bool attached() const { return device_.has_value(); }

  // The steering device's events; those of any other device are ignored. Axis 0 is x, 1 is y; any other axis
  // means nothing here.
  void axisMoved(int id, int axis, int raw);
  void hatMoved(int id, unsigned bits);
  // A button of the steering device went down or up: the D-pad steers; returns the button on a press, for the
  // prompts to answer (pad_prompts.hpp), and nullopt on a release or for any other device.
  std::optional<ControllerButton> buttonChanged(int id, ControllerButton button, bool pressed);

  // The keyboard's stand-in: a key that means a direction, by an identity of the caller's choosing (so that
  // the same key pressed twice, or two keys for one direction, count right). Heeded while no device steers.
  void keyChanged(int key, StickDirection direction, bool held);
  // Every stand-in key released (the window lost the keyboard, and with it the releases).
  void releaseKeys();

  // A scripted position; it stands until whatever steers next moves.
  void place(int x, int y);

  // The PC's first joystick: its two axes; the second joystick does not answer.
  machine::StickSample sample() const;
  // "keyboard" or the steering device's name.
  std::string steering() const;

 private:
  struct Ends {
    bool low = false;   // up or left
    bool high = false;  // down or right
  };
  struct Device {
    int id = -1;
    std::string name;
    int rawX = 0, rawY = 0;
    Ends padX, padY;
  };
  static int axisOf(Ends ends, int centre);
  bool steers(int id) const { return device_ && device_->id == id; }
  Ends keyEnds(StickDirection low, StickDirection high) const;

  std::optional<Device> device_;
  std::vector<std::pair<int, StickDirection>> heldKeys_;
  std::optional<std::pair<int, int>> placed_;
};

}  // namespace leaper::platform::live
