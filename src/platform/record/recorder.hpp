// Records a run's inputs as the services receive them: it stands between the services and the platform (and
// between the key reads and the key queue, and between the file services and the file system), passes every call
// on, and writes a line for every input, flushed at once, so that a run cut short leaves a recording that is
// sound up to the cut. Every file call is an input: its outcome, and for a read the bytes it gave.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/record/recording.hpp"
#include "machine/host.hpp"
#include "machine/input/key_source.hpp"

namespace leaper::platform::record {

class Recorder final : public machine::Host, public input::KeySource, public leaper::files::FileSystem {
 public:
  // Writes the header and the start-up display to `out` (open for writing, owned by the caller) at once.
  Recorder(machine::Host& inner, leaper::files::FileSystem& files, std::FILE* out, std::string_view programVersion);

  // Host
  machine::Nanos now() override;
  void waitUntil(machine::Nanos deadline) override;
  void waitForKey() override;
  void poll() override;
  machine::TimeOfDay timeOfDay() override;
  machine::StickSample sampleStick() override;
  machine::StartupDisplay startupDisplay() override { return display_; }
  void finish() override;
  // What a window shows beside the screen, passed on and not recorded: nothing of the run depends on it.
  void holdScreen(machine::Nanos atMost) override { inner_.holdScreen(atMost); }
  void controlChosen(machine::PlayerControl control) override { inner_.controlChosen(control); }
  void pauseChanged(bool paused) override { inner_.pauseChanged(paused); }

  // KeySource
  std::optional<input::Keystroke> take(input::KeyQueue& queue) override;

  // FileSystem
  FileOutcome openPath(const std::string& path, Access access, int& fd) override;
  FileOutcome createBeside(const std::string& path, int& fd, std::string& temporary) override;
  FileOutcome readBytes(int fd, std::span<std::uint8_t> into, std::size_t& got) override;
  FileOutcome writeBytes(int fd, std::span<const std::uint8_t> bytes) override;
  FileOutcome syncFile(int fd) override;
  FileOutcome closeFile(int fd) override;
  FileOutcome renamePath(const std::string& from, const std::string& to) override;
  FileOutcome removePath(const std::string& path) override;
  FileOutcome lockFile(const std::string& path, int& fd) override;

  // Why the recording could not be written in full; empty when it was.
  const std::string& writeFault() const { return writeFault_; }

 private:
  // Runs a call of the platform; an end from outside that leaves it is recorded (the first one only).
  template <class Call>
  decltype(auto) watched(Call&& call);
  void write(const Entry& entry);
  FileOutcome file(FileOp op, FileOutcome outcome, std::string bytes = {});
  void writeLine(const std::string& line);

  machine::Host& inner_;
  leaper::files::FileSystem& files_;
  std::FILE* out_;
  machine::StartupDisplay display_;
  bool cutRecorded_ = false;
  std::string writeFault_;
};

}  // namespace leaper::platform::record
