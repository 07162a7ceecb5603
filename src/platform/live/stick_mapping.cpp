// What steers the PC's joystick, and where its axes stand.
#include "platform/live/stick_mapping.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

namespace leaper::platform::live {

void StickMapping::attach(int id, std::string name, int rawX, int rawY) {
  // The first device keeps the stick: a second attach, even with the same id, changes nothing
  // until detach has cleared the first.
  if (device_) return;
  device_ = Device{id, name.empty() ? std::string("controller") : std::move(name), rawX, rawY, {}, {}};
  placed_.reset();
}

bool StickMapping::detach(int id) {
  if (!steers(id)) return false;
  device_.reset();
  placed_.reset();
  return true;
}

void StickMapping::axisMoved(int id, int axis, int raw) {
  if (!steers(id) || (axis != 0 && axis != 1)) return;
  (axis == 0 ? device_->rawX : device_->rawY) = raw;
  placed_.reset();
}

void StickMapping::hatMoved(int id, unsigned bits) {
  if (!steers(id)) return;
  // The bits give the hat's whole position, so both axes are replaced each time and 0 lets go of
  // every direction. The D-pad buttons set these same fields.
  device_->padX = Ends{(bits & kHatLeft) != 0, (bits & kHatRight) != 0};
  device_->padY = Ends{(bits & kHatUp) != 0, (bits & kHatDown) != 0};
  placed_.reset();
}

std::optional<ControllerButton> StickMapping::buttonChanged(int id, ControllerButton button, bool pressed) {
  if (!steers(id)) return std::nullopt;
  switch (button) {
    case ControllerButton::DpadUp: device_->padY.low = pressed; break;
    case ControllerButton::DpadDown: device_->padY.high = pressed; break;
    case ControllerButton::DpadLeft: device_->padX.low = pressed; break;
    case ControllerButton::DpadRight: device_->padX.high = pressed; break;
    // This button and the face, Start and Back buttons return before the reset below, since they
    // do not steer: a scripted position outlasts them.
    case ControllerButton::Other: return std::nullopt;
    case ControllerButton::Start:
    case ControllerButton::Back:
    case ControllerButton::A:
    case ControllerButton::B:
    case ControllerButton::X:
    case ControllerButton::Y: return pressed ? std::optional(button) : std::nullopt;
  }
  placed_.reset();
  return pressed ? std::optional(button) : std::nullopt;
}

// Keys are kept as pairs of key and direction, so with two keys held for one direction, releasing
// one leaves the other still pushing.
void StickMapping::keyChanged(int key, StickDirection direction, bool held) {
  const auto same = [&](const auto& k) { return k.first == key && k.second == direction; };
  const auto found = std::find_if(heldKeys_.begin(), heldKeys_.end(), same);
  const bool wasHeld = found != heldKeys_.end();
  if (held == wasHeld) return;  // a key's repeats, or the release of a key pressed before it counted
  if (held)
    heldKeys_.emplace_back(key, direction);
  else
    heldKeys_.erase(found);
  // Keys are recorded even while a device steers, so one still held when the device is detached
  // counts at once; but only without a device does a key end a scripted position.
  if (!device_) placed_.reset();
}

void StickMapping::releaseKeys() {
  if (heldKeys_.empty()) return;
  heldKeys_.clear();
  if (!device_) placed_.reset();
}

void StickMapping::place(int x, int y) { placed_ = std::pair{x, y}; }

// `centre` is what the axis falls back to: the middle for the keyboard, the analogue reading for a
// device. A D-pad direction therefore overrides the stick, and letting it go gives the stick's
// reading back.
int StickMapping::axisOf(Ends ends, int centre) {
  if (ends.low == ends.high) return centre;  // neither, or both at once: they cancel
  return ends.low ? kStickLow : kStickHigh;
}

StickMapping::Ends StickMapping::keyEnds(StickDirection low, StickDirection high) const {
  Ends ends;
  for (const auto& [key, direction] : heldKeys_) {
    ends.low = ends.low || direction == low;
    ends.high = ends.high || direction == high;
  }
  return ends;
}

machine::StickSample StickMapping::sample() const {
  int x = kStickCentre, y = kStickCentre;
  // A scripted position hides device and keys alike; their state is still kept up to date beneath
  // it and shows again once `placed_` is reset.
  if (placed_) {
    std::tie(x, y) = *placed_;
  } else if (device_) {
    // With rawX at -32768 the axis reads 0, but 255 while only the D-pad's right is down.
    x = axisOf(device_->padX, stickAxisValue(device_->rawX));
    y = axisOf(device_->padY, stickAxisValue(device_->rawY));
  } else {
    x = axisOf(keyEnds(StickDirection::Left, StickDirection::Right), kStickCentre);
    y = axisOf(keyEnds(StickDirection::Up, StickDirection::Down), kStickCentre);
  }
  return machine::StickSample{x, y, std::nullopt, std::nullopt};
}

std::string StickMapping::steering() const { return device_ ? device_->name : std::string("keyboard"); }

}  // namespace leaper::platform::live
