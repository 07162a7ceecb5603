// Virtual time for an environment: computation takes no time and a wait moves the clock to its end.
#include "env/env_host.hpp"

#include <algorithm>
#include <chrono>

#include "machine/program_end.hpp"

namespace leaper::env {

void EnvHost::waitUntil(machine::Nanos deadline) { clock_ = std::max(clock_, deadline); }

void EnvHost::waitForKey() {
  if (ended_) return;
  if (devices_.keys.empty()) throw machine::Interruption{machine::ExitStatus::Cut, "the game waits for a key"};
}

// As the headless platform counts it: the whole milliseconds since midnight, in hundredths.
machine::TimeOfDay EnvHost::timeOfDay() {
  using namespace std::chrono;
  const auto hundredths = static_cast<long long>(duration_cast<milliseconds>(clock_).count() / 10);
  return machine::TimeOfDay::afterMidnight(static_cast<long long>(hundredthsAtZero_) + hundredths);
}

std::optional<input::Keystroke> ActionKeys::take(input::KeyQueue& queue) {
  if (!pending_) return queue.take();
  const auto keystroke = pending_;
  pending_.reset();
  return keystroke;
}

}  // namespace leaper::env
