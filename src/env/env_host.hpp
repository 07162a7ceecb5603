// The outside world of an environment: a virtual clock that a wait moves at once, the time of day `seed`
// hundredths after midnight at time 0, no joystick, a colour display, and no keys but those the environment
// hands the game's reads.
#pragma once

#include <cstdint>
#include <optional>

#include "machine/devices.hpp"
#include "machine/host.hpp"
#include "machine/input/key_source.hpp"

namespace leaper::env {

// Hundredths of a second in a day: seeds are taken modulo this.
inline constexpr std::uint64_t kHundredthsPerDay = 24ULL * 60 * 60 * 100;

class EnvHost final : public machine::Host {
 public:
  // The time of day at virtual time 0, in hundredths after midnight (a day or more wraps round).
  EnvHost(machine::Devices& devices, std::uint64_t seed) : devices_(devices), hundredthsAtZero_(seed % kHundredthsPerDay) {}

  machine::Nanos now() override { return clock_; }
  void waitUntil(machine::Nanos deadline) override;
  // Nothing more is coming than what the queue holds: a key wait on an empty queue ends the run from outside.
  void waitForKey() override;
  void poll() override {}
  machine::TimeOfDay timeOfDay() override;
  machine::StickSample sampleStick() override { return {}; }
  machine::StartupDisplay startupDisplay() override { return machine::StartupDisplay::Colour; }
  void finish() override { ended_ = true; }

  // The clock as a snapshot keeps it.
  machine::Nanos clock() const { return clock_; }
  void setClock(machine::Nanos clock) { clock_ = clock; }
  std::uint64_t hundredthsAtZero() const { return hundredthsAtZero_; }

 private:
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

 private:
  std::optional<input::Keystroke> pending_;
};

}  // namespace leaper::env
