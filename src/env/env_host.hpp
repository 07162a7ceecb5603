// The outside world of an environment: a virtual clock that a wait moves at once, the time of day `seed`
// hundredths after midnight at time 0, no joystick, a colour display, and no keys but those the environment
// hands the game's reads.
#pragma once

#include <cstdint>
#include <optional>

#include "screen/devices.hpp"
#include "screen/host.hpp"
#include "screen/input/key_source.hpp"

namespace leaper::env {

// Hundredths of a second in a day: seeds are taken modulo this.
inline constexpr std::uint64_t kHundredthsPerDay = 24ULL * 60 * 60 * 100;

class EnvHost final : public screen::Host {
 public:
  // The time of day at virtual time 0, in hundredths after midnight (a day or more wraps round).
  EnvHost(screen::Devices& devices, std::uint64_t seed) : devices_(devices), hundredthsAtZero_(seed % kHundredthsPerDay) {}

  screen::Nanos now() override { return clock_; }
  void waitUntil(screen::Nanos deadline) override;
  // Nothing more is coming than what the queue holds: a key wait on an empty queue ends the run from outside.
  void waitForKey() override;
  void poll() override {}
  screen::TimeOfDay timeOfDay() override;
  screen::StickSample sampleStick() override { return {}; }
  screen::StartupDisplay startupDisplay() override { return screen::StartupDisplay::Colour; }
  void finish() override { ended_ = true; }

  // The clock as a snapshot keeps it.
  screen::Nanos clock() const { return clock_; }
  void setClock(screen::Nanos clock) { clock_ = clock; }
  std::uint64_t hundredthsAtZero() const { return hundredthsAtZero_; }

 private:
  screen::Devices& devices_;
  std::uint64_t hundredthsAtZero_;
  screen::Nanos clock_{0};
  bool ended_ = false;
};

// The keystroke a step gives the tick's control read; the reads before and after it find the key queue.
class ActionKeys final : public screen::KeySource {
 public:
  void put(std::optional<screen::Keystroke> keystroke) { pending_ = keystroke; }
  std::optional<screen::Keystroke> take(screen::KeyQueue& queue) override;

 private:
  std::optional<screen::Keystroke> pending_;
};

}  // namespace leaper::env
