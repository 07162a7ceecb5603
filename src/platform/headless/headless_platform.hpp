// Virtual time: no window and no audio device. Waits move the clock at once, scripted events are delivered at
// their times, and tests schedule keys, stick positions and dumps through this interface.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/equipment.hpp"
#include "platform/platform.hpp"
#include "platform/script.hpp"
#include "screen/run_error.hpp"

namespace leaper::platform {

struct HeadlessOptions {
  TimeOfDay clockAtZero{};
  StartupDisplay display = StartupDisplay::Colour;
  std::vector<ScriptEvent> script{};
};

class HeadlessPlatform final : public Platform {
 public:
  explicit HeadlessPlatform(HeadlessOptions options = {});

  // Scheduling for tests, in addition to the script; events at equal times keep the order they were added in.
  void scheduleKey(Nanos at, screen::Key key);
  void scheduleText(Nanos at, std::string_view characters);
  void scheduleStick(Nanos at, int x, int y);
  void scheduleEvent(Nanos at, ScriptEvent event);

  // Platform
  void connect(const Devices& devices) override;
  Nanos now() override;
  void waitUntil(Nanos deadline) override;
  void waitForKey() override;
  void poll() override;
  TimeOfDay timeOfDay() override;
  StickSample sampleStick() override;
  std::uint8_t equipmentByte() override;
  void setEquipmentByte(std::uint8_t value) override;
  std::uint8_t colourStatusPort() override;
  void endRun() override;

  // The virtual clock, without delivering anything.
  Nanos clock() const { return clock_; }
  bool ended() const { return ended_; }
  // Why the platform cut the run (a `close`, a signal, no key left, an unwritable dump); empty when it did not.
  const std::string& cutReason() const;
  // How the platform cut the run, if it did; a cut at the very instant of the program's own end counts too.
  std::optional<screen::RunEnd> cutBy() const;

 private:
  struct Pending {
    Nanos at;
    ScriptEvent event;
  };
  // Delivers, in order, every pending event due at or before `until`, moving the clock to each one's time.
  void deliverUpTo(Nanos until);
  void deliverDue();
  void checkStopSignal();
  void deliver(const ScriptEvent& event);
  bool delivering() const;
  // Ends the run from outside: nothing more is delivered, and the RunCut unwinds the program.
  [[noreturn]] void cut(screen::RunEnd how, std::string reason);

  TimeOfDay clockAtZero_;
  Equipment equipment_;
  std::optional<Devices> devices_;
  std::vector<Pending> pending_;  // kept sorted by time, stable
  std::size_t next_ = 0;
  Nanos clock_{0};
  StickSample stick_{};
  bool ended_ = false;
  std::optional<screen::RunEnd> cut_;
  std::string cutReason_;
};

}  // namespace leaper::platform
