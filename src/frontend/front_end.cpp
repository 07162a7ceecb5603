// The front end: keyboard or joystick, the instruction screen, and the skill and speed prompts before every game.
#include "frontend/front_end.hpp"

#include "screen/input/key_reads.hpp"
#include "screen/input/number_input.hpp"
#include "screen/machine.hpp"

namespace leaper::frontend {

using screen::LineEnding;

std::string toUpperKey(std::string_view key) {
  if (key.empty()) return "";
  auto c = static_cast<unsigned char>(key[0]);
  if (c > 95) c = static_cast<unsigned char>(c - 32);
  return std::string(1, static_cast<char>(c));
}

namespace {

// The random generator is seeded once per run, from the minutes and seconds of the time of day.
void seedFromClock(screen::Machine& m) {
  const std::string now = screen::clockText(m);  // "hh:mm:ss"
  const int minutes = std::stoi(now.substr(3, 2));
  const int seconds = std::stoi(now.substr(6, 2));
  screen::seedRandom(m, minutes * 100 + seconds);
}

}  // namespace

void chooseControls(screen::Machine& m, game::GameState& g) {
  seedFromClock(m);
  screen::setScreenMode(m, screen::ScreenMode::Text);
  screen::setScreenMode(m, screen::ScreenMode::Graphics);
  screen::setColors(m, 0, 0);
  screen::setKeyLine(m, false);
  screen::clearScreen(m);
  screen::locate(m, 11);
  screen::printText(m, "PRESS THE 'K' KEY         ");
  g.joystickMode = false;
  // Only J and K (either case) are taken; any other key is ignored without a sign.
  for (;;) {
    const std::string key = toUpperKey(screen::waitKeys(m, 1));
    if (key == "K") {
      m.host.controlChosen(screen::PlayerControl::Keyboard);
      return;
    }
    if (key == "J") {
      g.joystickMode = true;
      m.host.controlChosen(screen::PlayerControl::Joystick);
      return;
    }
  }
}

void showInstructions(screen::Machine& m) {
  screen::clearScreen(m);
  screen::printText(m, "INITIALIZING...", LineEnding::LineEnd);
  screen::locate(m, 8, 1);
  for (const char* line : {"INSTRUCTIONS:", "Use the cursor keys on the numeric", "keypad to move your frog.",
                           "Press Esc to pause, <F10> to abort"})
    screen::printText(m, line, LineEnding::LineEnd);
}

void askSettings(screen::Machine& m, game::GameState& g) {
  screen::printLineEnd(m);
  screen::printLineEnd(m);
  screen::printUsing(m, "Enter Skill Level (1-4) [#]: ", g.skillLevel);
  const auto skill = static_cast<float>(screen::inputNumber(m, "", true));
  screen::printLineEnd(m);
  screen::printUsing(m, "Enter Speed (1-500)  [####]: ", g.speedSetting);
  const auto speed = static_cast<float>(screen::inputNumber(m, "", true));

  // An out-of-range speed becomes 50; 0 (also an empty line) keeps the value.
  if (speed < 0.0F || speed > 500.0F)
    g.speedSetting = 50.0F;
  else if (speed != 0.0F)
    g.speedSetting = speed;
  // A skill outside 1-4 (0 from an empty line included) keeps the value.
  if (skill >= 1.0F && skill <= 4.0F) g.skillLevel = skill;
}

}  // namespace leaper::frontend
