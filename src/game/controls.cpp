// Keys and joystick to control codes.
#include "game/controls.hpp"

#include <array>
#include <cstdint>

#include "machine/input/key_reads.hpp"
#include "machine/machine.hpp"

namespace leaper::game {
namespace {

// The scan codes of cursor up, right, down, left and F10, and the control codes they stand for.
struct StandIn {
  std::uint8_t scan;
  int code;
};
constexpr std::array<StandIn, 5> kStandIns{{
    {input::keystrokeOf(input::Key::Up).scan, kHopUp},
    {input::keystrokeOf(input::Key::Right).scan, kHopRight},
    {input::keystrokeOf(input::Key::Down).scan, kHopDown},
    {input::keystrokeOf(input::Key::Left).scan, kHopLeft},
    {input::keystrokeOf(input::Key::F10).scan, kAbortKey},
}};

// Both limits are exclusive: a reading of 30 or 225 already counts as off-centre.
constexpr int kCentreLow = 30;
constexpr int kCentreHigh = 225;
constexpr int kStickMiddle = 127;

bool centred(int v) { return v > kCentreLow && v < kCentreHigh; }

}  // namespace

// The unsigned casts keep character codes above 127 positive and let the scan byte match the
// table's. A lone zero byte has no scan code to look up and gives 0.
int controlCode(std::string_view keystroke) {
  if (keystroke.empty()) return 0;
  const int first = static_cast<unsigned char>(keystroke[0]);
  if (first != 0) return first;
  if (keystroke.size() < 2) return 0;
  const auto scan = static_cast<std::uint8_t>(keystroke[1]);
  for (const auto& s : kStandIns)
    if (s.scan == scan) return s.code;
  return 0;
}

int stickControl(int stickX, int stickY) {
  // With both axes off-centre neither test passes, so a diagonal gives 0; stickX 240 with stickY
  // 127 gives kHopRight.
  if (centred(stickY) && !centred(stickX)) return stickX > kStickMiddle ? kHopRight : kHopLeft;
  if (centred(stickX) && !centred(stickY)) return stickY > kStickMiddle ? kHopDown : kHopUp;
  return 0;
}

// The keyboard is read first in joystick mode too, so pause and abort work there; the stick's code
// then replaces any other key. After a pause keyCode still holds kPauseKey.
ControlRead readControls(machine::Machine& m, GameState& g) {
  g.keyCode = controlCode(input::readKey(m));
  if (g.keyCode == kPauseKey) {
    input::waitKeysPaused(m, 1);
    return ControlRead::Paused;
  }
  if (g.keyCode == kAbortKey) return ControlRead::Abort;
  if (g.joystickMode) {
    g.keyCode = 0;
    const int stickX = input::readStick(m, 0);
    const int stickY = input::readStick(m, 1);
    g.keyCode = stickControl(stickX, stickY);
  }
  return ControlRead::Read;
}

}  // namespace leaper::game
