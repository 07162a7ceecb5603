// Virtual time: no window and no audio device. Waits move the clock at once, scripted events are delivered at
// their times, and tests schedule keys, stick positions and dumps through this interface.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cut_state.hpp"
#include "platform/run_end.hpp"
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

class HeadlessPlatform final : public screen::Host, private WaitPrimitives {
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
  void waitUntil(screen::Nanos deadline) override { end_.waitUntil(deadline); }
  void waitForKey() override { end_.waitForKey(); }
  void poll() override { end_.poll(); }
  void finish() override;

  // The virtual clock, without delivering anything.
  screen::Nanos clock() const override { return clock_; }
  bool ended() const { return end_.ended(); }
  // Why the platform cut the run (a `close`, a signal, no key left, an unwritable dump); empty when it did not.
  std::string cutReason() const { return cut_.reason(); }
  // How the platform cut the run, if it did; a cut at the very instant of the program's own end counts too.
  std::optional<screen::ExitStatus> cutBy() const { return cut_.how(); }

 private:
  // WaitPrimitives (and clock() above): a sleep moves the clock, delivering what falls inside it at its own time.
  void deliverDue() override { deliverUpTo(clock_); }
  void sleepUntil(std::optional<screen::Nanos> deadline) override;
  void skipTo(screen::Nanos deadline) override { clock_ = std::max(clock_, deadline); }

  // Delivers, in order, every event due at or before `until`, moving the clock to each one's time; whether one
  // of them cut the run.
  bool deliverUpTo(screen::Nanos until);
  // Only waits let time pass, so they are where a stop signal is looked for (a system call, kept off the calls
  // that every tick makes many of).
  void lookOutside() override;

  screen::TimeOfDay clockAtZero_;
  screen::StartupDisplay display_;
  CutState cut_;
  ScriptPlayer player_;
  screen::Nanos clock_{0};
  RunEnd end_;
};

}  // namespace leaper::platform::headless
