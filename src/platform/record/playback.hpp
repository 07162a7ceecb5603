// Plays a recording back: it stands between the services and the platform (and between the key reads and the
// key queue, and in place of the file system) and answers every input from the recording, in order, while the
// platform still keeps the time and delivers a script's dumps. The folder's files are never touched: a file call
// gets the recorded outcome, a read the recorded bytes, and what the run writes is kept in memory, where the
// table it saved can be asked for. The moment the program asks for something other than the recording holds next (or
// the recording ends, or a line cannot be read) the run is ended, before the program can go on in a state the
// recorded run never had.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/record/recording.hpp"
#include "platform/run/script.hpp"
#include "machine/program_end.hpp"
#include "machine/host.hpp"
#include "machine/input/key_source.hpp"

namespace leaper::platform::record {

class Playback final : public machine::Host, public input::KeySource, public leaper::files::FileSystem {
 public:
  // The recording as parseRecording gives it, beginning with the start-up display.
  Playback(machine::Host& inner, Recording recording);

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

  // The bytes the run saved at `path` (by replacing it, or writing it in place), or nullopt when it saved nothing
  // there.
  std::optional<std::string> savedFile(const std::string& path) const;

  // How and why the playback ended the run (the recording ended, was cut there, or stopped matching), or found at
  // the program's own end that the recording holds more; nullopt when the recording and the run matched to the end,
  // or when the run was ended from outside (a stop signal, the window closed) before the recording was done.
  struct Verdict {
    machine::ExitStatus how;
    std::string message;
  };
  const std::optional<Verdict>& verdict() const { return verdict_; }

 private:
  std::optional<Recording::Line> nextLine() const;
  // The time of the recorded run's cut when it is the next line.
  std::optional<machine::Nanos> pendingCut() const;
  // The next entry, which must be of the kind the program asks for; otherwise the run is ended here.
  Entry expect(Entry::Kind asked);
  // The next entry, which must be that file call; otherwise the run is ended here. nullopt once the run has ended:
  // the call then succeeds and does nothing. A call made while files are closed at the end (`quiet`) never
  // throws: a mismatch there is only noted, and the next request ends the run.
  std::optional<Entry> expectFile(FileOp op, bool quiet = false);
  int openMemoryFile(const std::string& path);
  // Ends the run: the Interruption unwinds the program, and every later request for an input is ended again.
  [[noreturn]] void stop(machine::ExitStatus how, const std::string& message);
  // Runs a call of the platform; an end from outside that leaves it (the window closed, a stop signal) ends the
  // playback as it ends the run: the recording has no more say.
  template <class Call>
  decltype(auto) fromPlatform(Call&& call);
  [[noreturn]] void cutHere();
  std::string at(const Recording::Line& line) const;

  machine::Host& inner_;
  Recording recording_;
  std::size_t next_ = 0;
  machine::StartupDisplay display_;
  std::optional<Verdict> verdict_;
  bool stopped_ = false;
  // What ended the run, once it was ended (by the playback or from outside): every later request is ended again.
  std::optional<machine::Interruption> ending_;
  bool endedOutside_ = false;
  // The memory the run's files live in: each open descriptor's path, each path's bytes, and the paths saved.
  std::map<int, std::string> open_;
  std::map<std::string, std::string> contents_;
  std::set<std::string> saved_;
  int nextFd_ = 3;
};

// A playback's script may only add dumps: throws ScriptError naming the first line with anything else.
void checkPlaybackScript(const std::vector<run::ScriptEvent>& script);

}  // namespace leaper::platform::record
