// Keys and joystick to control codes.
#include "game/controls.hpp"

#include <array>
#include <cstdint>

#include "screen/input/key_reads.hpp"
#include "screen/machine.hpp"

namespace leaper::game {
namespace {

// The scan codes of cursor up, right, down, left and F10, and the control codes they stand for.
struct StandIn {
  std::uint8_t scan;
  int code;
};
constexpr std::array<StandIn, 5> kStandIns{{
    {screen::keystrokeOf(screen::Key::Up).scan, kHopUp},
    {screen::keystrokeOf(screen::Key::Right).scan, kHopRight},
    {screen::keystrokeOf(screen::Key::Down).scan, kHopDown},
    {screen::keystrokeOf(screen::Key::Left).scan, kHopLeft},
    {screen::keystrokeOf(screen::Key::F10).scan, kAbortKey},
}};

constexpr int kCentreLow = 30;
// Both bounds lie outside the centre: 30 and 225 count as pushed, 31 to 224 as centred.
constexpr int kCentreHigh = 225;
constexpr int kStickMiddle = 127;

bool centred(int v) { return v > kCentreLow && v < kCentreHigh; }

}  // namespace

int controlCode(std::string_view keystroke) {
  if (keystroke.empty()) return 0;
  // Read through unsigned char, so that a code above 127 does not turn negative where char is
  // signed.
  const int first = static_cast<unsigned char>(keystroke[0]);
  if (first != 0) return first;
  if (keystroke.size() < 2) return 0;
  const auto scan = static_cast<std::uint8_t>(keystroke[1]);
  for (const auto& s : kStandIns)
    if (s.scan == scan) return s.code;
  return 0;
}

// A diagonal push and a resting stick both give 0: x 240 with y 127 hops right, x 240 with y 10
// does nothing.
int stickControl(int stickX, int stickY) {
  if (centred(stickY) && !centred(stickX)) return stickX > kStickMiddle ? kHopRight : kHopLeft;
  if (centred(stickX) && !centred(stickY)) return stickY > kStickMiddle ? kHopDown : kHopUp;
  return 0;
}

ControlRead readControls(screen::Machine& m, GameState& g) {
  g.keyCode = controlCode(screen::readKey(m));
  if (g.keyCode == kPauseKey) {
    screen::waitKeysPaused(m, 1);
    // keyCode still holds Esc here; finishTick announces the tick again and reads anew until
    // another result comes.
    return ControlRead::Paused;
  }
  // Tested before the joystick is read, so pausing and aborting work from the keyboard in joystick
  // mode too, while other keys are dropped.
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
