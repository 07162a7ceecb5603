// The player of a run's scripted events, for every platform: keys and texts go to the key queue, dumps are
// written from the shared screen, `close` cuts the run, and stick positions go where the platform keeps them (or
// stay with the player, for a platform whose stick is the script's alone).
// Nothing is delivered once the run is cut or the program has ended.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "platform/run/cut_state.hpp"
#include "platform/run/script.hpp"
#include "machine/devices.hpp"
#include "machine/host.hpp"

namespace leaper::platform::run {

class ScriptPlayer {
 public:
  // Where the platform keeps a scripted stick position.
  using StickSink = std::function<void(int x, int y)>;

  ScriptPlayer(std::vector<ScriptEvent> events, machine::Devices& devices, CutState& cut, StickSink stick = nullptr);

  // Adds an event after every one due at the same time or earlier (tests schedule events this way).
  void schedule(machine::Nanos at, ScriptEvent event);

  // Delivers, in order, every event due at or before `until`; `reach` is told each one's time just before it
  // is delivered (the headless clock moves there). `close` and a dump that cannot be written cut the run; the
  // result says whether one of these events did, so that the platform can wake or unwind the game.
  bool deliverUpTo(machine::Nanos until, const std::function<void(machine::Nanos)>& reach = nullptr);
  // The time of the next event that would be delivered; nullopt when none will be.
  std::optional<machine::Nanos> nextAt() const;
  // The time of the next keystroke still to come; nullopt when there is none.
  std::optional<machine::Nanos> nextKeystrokeAt() const;

  // The program has ended: nothing more is delivered. Safe from any thread.
  void stop() { stopped_.store(true); }
  bool delivering() const { return !stopped_.load() && !cut_.isCut(); }

  // For a player without a sink: the first stick at the last scripted position, the rest absent (all absent
  // before the first one).
  machine::StickSample stick() const { return stick_ ? machine::StickSample{} : kept_; }

 private:
  // Whether the event cut the run.
  bool deliver(const ScriptEvent& event);

  std::vector<ScriptEvent> events_;  // sorted by time, stable
  std::size_t next_ = 0;
  machine::Devices& devices_;
  CutState& cut_;
  StickSink stick_;
  machine::StickSample kept_{};
  std::atomic<bool> stopped_{false};
};

}  // namespace leaper::platform::run
