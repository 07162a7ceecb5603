// The machine the game is written against: every service's state in one object, created in main (or a test)
// and passed by reference, and the end of a run.
#pragma once

#include <cstdint>

#include "platform/platform.hpp"
#include "screen/clock_random.hpp"
#include "screen/draw_string.hpp"
#include "screen/files.hpp"
#include "screen/graphics.hpp"
#include "screen/joystick.hpp"
#include "screen/keyboard.hpp"
#include "screen/run_error.hpp"
#include "screen/sound.hpp"
#include "screen/text_output.hpp"
#include "screen/video_memory.hpp"

namespace leaper::screen {

class Machine {
 public:
  explicit Machine(platform::Platform& platform);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  platform::Platform& platform;
  Display display;
  GraphicsState graphics;
  TextState text;
  DrawStringState drawing;
  KeyQueue keys;
  StickState stick;
  RandomState random;
  Sound sound;
  FileTable files;
  // The equipment byte as the run found it, put back at the end.
  std::uint8_t startupEquipment = 0;

  // The end of every run: a line end, files closed, sound stopped, the display switch undone and the start-up
  // text mode restored; then throws ProgramEnd.
  [[noreturn]] void endProgram(RunEnd how);
  // The fatal report of a run error (also written to standard error), then endProgram.
  [[noreturn]] void reportFatal(const RunError& error);
};

}  // namespace leaper::screen
