// The machine the game is written against: every service's state in one object, created in main (or a test)
// and passed by reference, and the end of a run.
#pragma once

#include <cstdint>

#include "machine/clock_random.hpp"
#include "machine/devices.hpp"
#include "machine/files/files.hpp"
#include "machine/host.hpp"
#include "machine/input/joystick.hpp"
#include "machine/program_end.hpp"
#include "machine/sound/sound.hpp"
#include "machine/video/graphics.hpp"
#include "machine/video/text_output.hpp"

namespace leaper::input {
class KeySource;
}

namespace leaper::files {
class RunError;
}

namespace leaper::machine {

// The equipment byte's bits for the initial video mode: 0x20 is the colour display at 80 columns, 0x30 the
// monochrome one.
inline constexpr std::uint8_t kEquipmentColour80 = 0x20;
inline constexpr std::uint8_t kEquipmentMonochrome = 0x30;
// What the colour adapter's status port reads when no colour adapter answers.
inline constexpr std::uint8_t kNoColourAdapter = 255;

class Machine {
 public:
  // The devices are shared with the host's own threads; the file system is the one the files use; the key source,
  // when there is one, stands between the key reads and the key queue.
  Machine(Host& host, Devices& devices, files::FileSystem& fileSystem, input::KeySource* keySource = nullptr);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Host& host;
  video::Display& display;
  input::KeyQueue& keys;
  input::KeySource* const keySource;
  video::GraphicsState graphics;
  video::TextState text;
  input::StickState stick;
  RandomState random;
  sound::Sound sound;
  files::FileTable files;
  // The equipment byte, which the display switch rewrites, and the colour adapter's status port, both as the
  // start-up display sets them.
  std::uint8_t equipmentByte;
  const std::uint8_t colourStatusPort;
  // The equipment byte as the run found it, put back at the end.
  const std::uint8_t startupEquipment;

  // The end of every run: a line end, files closed, sound stopped, the display switch undone and the start-up
  // text mode and cursor restored; then throws ProgramEnd.
  [[noreturn]] void endProgram(ExitStatus how);
  // The fatal report of a run error (also written to standard error), then endProgram.
  [[noreturn]] void reportFatal(const files::RunError& error);
};

}  // namespace leaper::machine
