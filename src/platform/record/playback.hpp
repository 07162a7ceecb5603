// Plays a recording back: it stands between the services and the platform (and between the key reads and the
// key queue) and answers every input from the recording, in order, while the platform still keeps the time and
// delivers a script's dumps. The moment the program asks for something other than the recording holds next (or
// the recording ends, or a line cannot be read) the run is ended, before the program can go on in a state the
// recorded run never had.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/record/recording.hpp"
#include "platform/script.hpp"
#include "screen/program_end.hpp"
#include "screen/host.hpp"
#include "screen/input/key_source.hpp"

namespace leaper::platform::record {

class Playback final : public screen::Host, public screen::KeySource {
 public:
  // The recording as parseRecording gives it, beginning with the start-up display.
  Playback(screen::Host& inner, Recording recording);

  // Host
  screen::Nanos now() override;
  void waitUntil(screen::Nanos deadline) override;
  void waitForKey() override;
  void poll() override;
  screen::TimeOfDay timeOfDay() override;
  screen::StickSample sampleStick() override;
  screen::StartupDisplay startupDisplay() override { return display_; }
  void finish() override;

  // KeySource
  std::optional<screen::Keystroke> take(screen::KeyQueue& queue) override;

  // How and why the playback ended the run (the recording ended, was cut there, or stopped matching), or found at
  // the program's own end that the recording holds more; nullopt when the recording and the run matched to the end.
  struct Verdict {
    screen::ExitStatus how;
    std::string message;
  };
  const std::optional<Verdict>& verdict() const { return verdict_; }

 private:
  const Recording::Line* nextLine() const;
  // The time of the recorded run's cut when it is the next line.
  std::optional<screen::Nanos> pendingCut() const;
  // The next entry, which must be of the kind the program asks for; otherwise the run is ended here.
  const Entry& expect(Entry::Kind asked);
  // Ends the run: the Interruption unwinds the program, and every later request for an input is ended again.
  [[noreturn]] void stop(screen::ExitStatus how, const std::string& message);
  [[noreturn]] void cutHere();
  std::string at(const Recording::Line& line) const;

  screen::Host& inner_;
  Recording recording_;
  std::size_t next_ = 0;
  screen::StartupDisplay display_;
  std::optional<Verdict> verdict_;
  bool stopped_ = false;
};

// A playback's script may only add dumps: throws ScriptError naming the first line with anything else.
void checkPlaybackScript(const std::vector<ScriptEvent>& script);

}  // namespace leaper::platform::record
