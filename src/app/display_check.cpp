// The first step of a run: every function key becomes a plain extended key, the key line is hidden, and the
// start-up display is checked. On a monochrome display the colour display is switched on, or, when there is none,
// the player is told so and the run ends after a key.
#include "app/display_check.hpp"

#include <cstdint>

#include "machine/input/key_reads.hpp"
#include "machine/machine.hpp"

namespace leaper::app {
namespace {

constexpr std::uint8_t kVideoModeBits = 0x30;
constexpr int kMonochromeMode = 3;
constexpr std::uint8_t kColour40Mode = 0x10;

}  // namespace

bool checkDisplay(machine::Machine& m) {
  video::setKeyLine(m, false);
  for (int n = 1; n <= 10; ++n) video::setFunctionKey(m, n, "");

  const std::uint8_t equipment = m.equipmentByte;
  if ((equipment & kVideoModeBits) / 16 != kMonochromeMode) return true;

  video::clearScreen(m);
  video::locate(m, 14, 5);
  video::printText(m, "Compiled LEAPER", video::LineEnding::LineEnd);
  if (m.colourStatusPort == machine::kNoColourAdapter) {
    video::locate(m, 15, 5);
    video::printText(m, "Color/graphics adaptor not available", video::LineEnding::LineEnd);
    video::locate(m, 16, 5);
    video::printText(m, "Press any key to return to DOS", video::LineEnding::LineEnd);
    input::waitKeys(m, 1);
    return false;
  }
  video::locate(m, 15, 5, 0);
  video::printText(m, "Switching to Color/Graphics Adaptor ...", video::LineEnding::LineEnd);
  m.equipmentByte = static_cast<std::uint8_t>((equipment & ~kVideoModeBits) | kColour40Mode);
  video::locate(m, std::nullopt, std::nullopt, std::nullopt, 7, 7);
  return true;
}

}  // namespace leaper::app
