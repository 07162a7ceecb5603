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

  // The outside world and the doors to it are not the machine's to save: the host (its clock and what it
  // delivers are its own; a host that can be put back saves itself), the key source, and the file system the
  // files call (the in-memory one saves itself).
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
  // Fixed when the machine is built, from the host's start-up display, so not in a snapshot.
  const std::uint8_t colourStatusPort;
  // The equipment byte as the run found it, put back at the end.
  const std::uint8_t startupEquipment;

  // Every service's state as a value, each part as that service saves it: the devices shared with the host's
  // threads (screen, key queue, tone timeline) save their own state, the rest are the values the machine is
  // made of. Restoring it puts the machine back as it stood, so the run continues as it did from there. No
  // member has a default initializer, so that a save that leaves one out does not build.
  struct Snapshot {
    video::Frame screen;
    input::KeyQueue::State keys;
    sound::ToneTimeline::State tones;
    video::GraphicsState graphics;
    video::TextState text;
    input::StickState stick;
    RandomState random;
    sound::MusicState music;
    files::FileTable::State files;
    std::uint8_t equipmentByte;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
  };
  // `now` is the present on the host's clock, which the caller reads (a read through the host may deliver
  // what is due): the tones that have ended by then are not saved.
  Snapshot save(Nanos now) const;
  void restore(const Snapshot& saved);

  // The end of every run: a line end, files closed, sound stopped, the display switch undone and the start-up
  // text mode and cursor restored; then throws ProgramEnd.
  [[noreturn]] void endProgram(ExitStatus how);
  // The fatal report of a run error (also written to standard error), then endProgram.
  [[noreturn]] void reportFatal(const files::RunError& error);
};

}  // namespace leaper::machine
