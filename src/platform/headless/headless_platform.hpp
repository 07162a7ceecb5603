// Virtual time: no window and no audio device. Waits move the clock at once, scripted events are delivered at
// their times, and tests schedule keys, stick positions and dumps through this interface.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cut_state.hpp"
#include "platform/script.hpp"
#include "platform/script_player.hpp"
#include "screen/devices.hpp"
#include "screen/program_end.hpp"
#include "screen/host.hpp"

namespace leaper::platform::headless {

struct HeadlessOptions {
  screen::TimeOfDay clockAtZero{};
  screen::StartupDisplay display = screen::StartupDisplay::Colour;
  std::vector<ScriptEvent> script{};
};

class HeadlessPlatform final : public screen::Host {
 public:
  HeadlessPlatform(screen::Devices& devices, HeadlessOptions options = {});

  // Scheduling for tests, in addition to the script; events at equal times keep the order they were added in.
  void scheduleKey(screen::Nanos at, screen::Key key);
  void scheduleText(screen::Nanos at, std::string_view characters);
  void scheduleStick(screen::Nanos at, int x, int y);
  void scheduleEvent(screen::Nanos at, ScriptEvent event);

  // Host: the inputs, the clock and the program's end.
  screen::StartupDisplay startupDisplay() override { return display_; }
  screen::TimeOfDay timeOfDay() override;
  screen::StickSample sampleStick() override;
  screen::Nanos now() override;
  void waitUntil(screen::Nanos deadline) override;
  void waitForKey() override;
  void poll() override;
  void finish() override;

  // The virtual clock, without delivering anything.
  screen::Nanos clock() const { return clock_; }
  bool ended() const { return ended_; }
  // Why the platform cut the run (a `close`, a signal, no key left, an unwritable dump); empty when it did not.
  std::string cutReason() const { return cut_.reason(); }
  // How the platform cut the run, if it did; a cut at the very instant of the program's own end counts too.
  std::optional<screen::ExitStatus> cutBy() const { return cut_.how(); }

 private:
  // Delivers, in order, every event due at or before `until`, moving the clock to each one's time; a cut among
  // them unwinds the program.
  void deliverUpTo(screen::Nanos until);
  void deliverDue() { deliverUpTo(clock_); }
  void checkStopSignal();
  // Ends the run from outside: nothing more is delivered, and the Interruption unwinds the program.
  [[noreturn]] void cut(screen::ExitStatus how, std::string reason);

  screen::Devices& devices_;
  screen::TimeOfDay clockAtZero_;
  screen::StartupDisplay display_;
  CutState cut_;
  screen::StickSample stick_{};
  ScriptPlayer player_;
  screen::Nanos clock_{0};
  bool ended_ = false;
};

}  // namespace leaper::platform::headless
