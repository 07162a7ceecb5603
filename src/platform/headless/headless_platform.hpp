// Virtual time: no window and no audio device. Waits move the clock at once, scripted events are delivered at
// their times, and tests schedule keys, stick positions and dumps through this interface.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/run/cut_state.hpp"
#include "platform/run/run_end.hpp"
#include "platform/run/script.hpp"
#include "platform/run/script_player.hpp"
#include "machine/devices.hpp"
#include "machine/program_end.hpp"
#include "machine/host.hpp"

namespace leaper::platform::headless {

struct HeadlessOptions {
  machine::TimeOfDay clockAtZero{};
  machine::StartupDisplay display = machine::StartupDisplay::Colour;
  std::vector<run::ScriptEvent> script{};
};

class HeadlessPlatform final : public machine::Host, private run::WaitPrimitives {
 public:
  HeadlessPlatform(machine::Devices& devices, HeadlessOptions options = {});

  // Scheduling for tests, in addition to the script; events at equal times keep the order they were added in.
  void scheduleKey(machine::Nanos at, input::Key key);
  void scheduleText(machine::Nanos at, std::string_view characters);
  void scheduleStick(machine::Nanos at, int x, int y);
  void scheduleEvent(machine::Nanos at, run::ScriptEvent event);

  // Host: the inputs, the clock and the program's end.
  machine::StartupDisplay startupDisplay() override { return display_; }
  machine::TimeOfDay timeOfDay() override;
  machine::StickSample sampleStick() override;
  machine::Nanos now() override;
  void waitUntil(machine::Nanos deadline) override { end_.waitUntil(deadline); }
  void waitForKey() override { end_.waitForKey(); }
  void poll() override { end_.poll(); }
  void finish() override;
  // A wait for another program (its lock on a file): real time passes, the virtual clock stands still, and a stop
  // signal ends the wait as it ends any other.
  void waitOutside(machine::Nanos length) { end_.waitOutside(length); }

  // The virtual clock, without delivering anything.
  machine::Nanos clock() const override { return clock_; }
  bool ended() const { return end_.ended(); }
  // Why the platform cut the run (a `close`, a signal, no key left, an unwritable dump); empty when it did not.
  std::string cutReason() const { return cut_.reason(); }
  // How the platform cut the run, if it did; a cut at the very instant of the program's own end counts too.
  std::optional<machine::ExitStatus> cutBy() const { return cut_.how(); }

 private:
  // WaitPrimitives (and clock() above): a sleep moves the clock, delivering what falls inside it at its own time.
  void deliverDue() override { deliverUpTo(clock_); }
  void sleepUntil(std::optional<machine::Nanos> deadline) override;
  void skipTo(machine::Nanos deadline) override { clock_ = std::max(clock_, deadline); }
  // Sleeps in real time, woken by a stop signal, which it takes and records as the cut.
  void pauseOutside(machine::Nanos length) override;

  // Delivers, in order, every event due at or before `until`, moving the clock to each one's time; whether one
  // of them cut the run.
  bool deliverUpTo(machine::Nanos until);
  // Only waits let time pass, so they are where a stop signal is looked for (a system call, kept off the calls
  // that every tick makes many of).
  void lookOutside() override;

  machine::TimeOfDay clockAtZero_;
  machine::StartupDisplay display_;
  run::CutState cut_;
  run::ScriptPlayer player_;
  machine::Nanos clock_{0};
  run::RunEnd end_;
};

}  // namespace leaper::platform::headless
