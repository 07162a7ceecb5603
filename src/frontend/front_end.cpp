// The front end: keyboard or joystick, the instruction screen, and the skill and speed prompts before every game.
#include "frontend/front_end.hpp"

#include "machine/input/key_reads.hpp"
#include "machine/input/number_input.hpp"
#include "machine/machine.hpp"

namespace leaper::frontend {

using video::LineEnding;

std::string toUpperKey(std::string_view key) {
  if (key.empty()) return "";
  auto c = static_cast<unsigned char>(key[0]);
  if (c > 95) c = static_cast<unsigned char>(c - 32);
  return std::string(1, static_cast<char>(c));
}

namespace {

// The random generator is seeded once per run, from the minutes and seconds of the time of day.
void seedFromClock(machine::Machine& m) {
  const std::string now = machine::clockText(m);  // "hh:mm:ss"
  const int minutes = std::stoi(now.substr(3, 2));
  const int seconds = std::stoi(now.substr(6, 2));
  machine::seedRandom(m, minutes * 100 + seconds);
}

}  // namespace

void chooseControls(machine::Machine& m, game::GameState& g) {
  seedFromClock(m);
  video::setScreenMode(m, video::ScreenMode::Text);
  video::setScreenMode(m, video::ScreenMode::Graphics);
  video::setColors(m, 0, 0);
  video::setKeyLine(m, false);
  video::clearScreen(m);
  video::locate(m, 11);
  video::printText(m, "PRESS THE 'K' KEY         ");
  g.joystickMode = false;
  // Only J and K (either case) are taken; any other key is ignored without a sign.
  for (;;) {
    const std::string key = toUpperKey(input::waitKeys(m, 1));
    if (key == "K") {
      m.host.controlChosen(machine::PlayerControl::Keyboard);
      return;
    }
    if (key == "J") {
      g.joystickMode = true;
      m.host.controlChosen(machine::PlayerControl::Joystick);
      return;
    }
  }
}

void showInstructions(machine::Machine& m) {
  video::clearScreen(m);
  video::printText(m, "INITIALIZING...", LineEnding::LineEnd);
  video::locate(m, 8, 1);
  for (const char* line : {"INSTRUCTIONS:", "Use the cursor keys on the numeric", "keypad to move your frog.",
                           "Press Esc to pause, <F10> to abort"})
    video::printText(m, line, LineEnding::LineEnd);
}

void askSettings(machine::Machine& m, game::GameState& g) {
  video::printLineEnd(m);
  video::printLineEnd(m);
  video::printUsing(m, "Enter Skill Level (1-4) [#]: ", g.skillLevel);
  const auto skill = static_cast<float>(input::inputNumber(m, "", true));
  video::printLineEnd(m);
  video::printUsing(m, "Enter Speed (1-500)  [####]: ", g.speedSetting);
  const auto speed = static_cast<float>(input::inputNumber(m, "", true));

  // An out-of-range speed becomes 50; 0 (also an empty line) keeps the value.
  if (speed < 0.0F || speed > 500.0F)
    g.speedSetting = 50.0F;
  else if (speed != 0.0F)
    g.speedSetting = speed;
  // A skill outside 1-4 (0 from an empty line included) keeps the value.
  if (skill >= 1.0F && skill <= 4.0F) g.skillLevel = skill;
}

}  // namespace leaper::frontend
