// The first step of a run: every function key becomes a plain extended key, the key line is hidden, and the
// start-up display is checked. On a monochrome display the colour display is switched on, or, when there is none,
// the player is told so and the run ends after a key.
#include "app/display_check.hpp"

#include <cstdint>

#include "screen/input/key_reads.hpp"
#include "screen/machine.hpp"

namespace leaper::app {
namespace {

constexpr std::uint8_t kVideoModeBits = 0x30;
constexpr int kMonochromeMode = 3;
constexpr std::uint8_t kColour40Mode = 0x10;

}  // namespace

bool checkDisplay(screen::Machine& m) {
  screen::setKeyLine(m, false);
  for (int n = 1; n <= 10; ++n) screen::setFunctionKey(m, n, "");

  const std::uint8_t equipment = m.equipmentByte;
  if ((equipment & kVideoModeBits) / 16 != kMonochromeMode) return true;

  screen::clearScreen(m);
  screen::locate(m, 14, 5);
  screen::printText(m, "Compiled LEAPER", screen::LineEnding::LineEnd);
  if (m.colourStatusPort == screen::kNoColourAdapter) {
    screen::locate(m, 15, 5);
    screen::printText(m, "Color/graphics adaptor not available", screen::LineEnding::LineEnd);
    screen::locate(m, 16, 5);
    screen::printText(m, "Press any key to return to DOS", screen::LineEnding::LineEnd);
    screen::waitKeys(m, 1);
    return false;
  }
  screen::locate(m, 15, 5, 0);
  screen::printText(m, "Switching to Color/Graphics Adaptor ...", screen::LineEnding::LineEnd);
  m.equipmentByte = static_cast<std::uint8_t>((equipment & ~kVideoModeBits) | kColour40Mode);
  screen::locate(m, std::nullopt, std::nullopt, std::nullopt, 7, 7);
  return true;
}

}  // namespace leaper::app
