// Keys and joystick to control codes.
#include "game/controls.hpp"

#include "screen/machine.hpp"

namespace leaper::game {
namespace {

// The second characters of cursor up, right, down, left and F10, and the digits they stand for.
constexpr std::string_view kExtendedKeys = "HMPKD";
constexpr std::string_view kExtendedCodes = "86241";

constexpr int kCentreLow = 30;
constexpr int kCentreHigh = 225;
constexpr int kStickMiddle = 127;

bool centred(int v) { return v > kCentreLow && v < kCentreHigh; }

}  // namespace

int controlCode(std::string_view keystroke) {
  if (keystroke.empty()) return 0;
  const int first = static_cast<unsigned char>(keystroke[0]);
  if (first != 0) return first;
  if (keystroke.size() < 2) return 0;
  const auto p = kExtendedKeys.find(keystroke[1]);
  return p == std::string_view::npos ? 0 : static_cast<unsigned char>(kExtendedCodes[p]);
}

int stickControl(int stickX, int stickY) {
  if (centred(stickY) && !centred(stickX)) return stickX > kStickMiddle ? 54 : 52;
  if (centred(stickX) && !centred(stickY)) return stickY > kStickMiddle ? 50 : 56;
  return 0;
}

ControlRead readControls(screen::Machine& m, GameState& g) {
  g.keyCode = controlCode(screen::readKey(m));
  if (g.keyCode == kPauseKey) {
    screen::waitKeys(m, 1);
    return ControlRead::Paused;
  }
  if (g.keyCode == kAbortKey) return ControlRead::Abort;
  if (g.joystickMode) {
    g.keyCode = 0;
    const int stickX = screen::readStick(m, 0);
    const int stickY = screen::readStick(m, 1);
    g.keyCode = stickControl(stickX, stickY);
  }
  return ControlRead::Read;
}

}  // namespace leaper::game
