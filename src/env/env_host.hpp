// The outside world of an environment: a virtual clock that a wait moves at once, a time of day at time 0, no
// joystick, a colour display, and no keys but those the environment
// hands the game's reads.
#pragma once

#include <cstdint>
#include <optional>

#include "machine/devices.hpp"
#include "machine/host.hpp"
#include "machine/input/key_source.hpp"

namespace leaper::env {

// Hundredths of a second in a day: a time of day is taken modulo this.
inline constexpr std::uint64_t kHundredthsPerDay = 24ULL * 60 * 60 * 100;

class EnvHost final : public machine::Host {
 public:
  // The time of day at virtual time 0, in hundredths after midnight (a day or more wraps round).
  EnvHost(machine::Devices& devices, std::uint64_t hundredthsAtZero)
      : devices_(devices), hundredthsAtZero_(hundredthsAtZero % kHundredthsPerDay) {}

  machine::Nanos now() override { return clock_; }
  void waitUntil(machine::Nanos deadline) override;
  // Nothing more is coming than what the queue holds: a key wait on an empty queue ends the run from outside.
  void waitForKey() override;
  void poll() override {}
  machine::TimeOfDay timeOfDay() override;
  machine::StickSample sampleStick() override { return {}; }
  machine::StartupDisplay startupDisplay() override { return machine::StartupDisplay::Colour; }
  void finish() override { ended_ = true; }

  machine::Nanos clock() const { return clock_; }
  std::uint64_t hundredthsAtZero() const { return hundredthsAtZero_; }

  // What a snapshot of the host holds: the virtual clock, and whether the program has ended. The time of day at
  // zero is what the host is built with.
  struct State {
    machine::Nanos clock;
    bool ended;
    friend bool operator==(const State&, const State&) = default;
  };
  State snapshot() const { return State{clock_, ended_}; }
  void restore(const State& saved) {
    clock_ = saved.clock;
    ended_ = saved.ended;
  }

 private:
  // The devices whose key queue a key wait looks at: the machine's, which saves them.
  machine::Devices& devices_;
  std::uint64_t hundredthsAtZero_;
  machine::Nanos clock_{0};
  bool ended_ = false;
};

// The keystroke a step gives the tick's control read; the reads before and after it find the key queue.
class ActionKeys final : public input::KeySource {
 public:
  void put(std::optional<input::Keystroke> keystroke) { pending_ = keystroke; }
  std::optional<input::Keystroke> take(input::KeyQueue& queue) override;

  // What a snapshot holds: the keystroke put and not yet read (none at the control read a step answers).
  using State = std::optional<input::Keystroke>;
  State snapshot() const { return pending_; }
  void restore(const State& saved) { pending_ = saved; }

 private:
  std::optional<input::Keystroke> pending_;
};

}  // namespace leaper::env
