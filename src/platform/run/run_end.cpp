// The rules of a run's end, made of the platform's primitives.
#include "platform/run/run_end.hpp"

namespace leaper::platform::run {

// Turns a recorded cut into a throw and keeps later waits from blocking. The two waiting loops
// deliver what is due, look for a cut, sleep, then look again. `cutSeen_` is set before raise()
// throws, so timed waits afterwards skip ahead.
void RunEnd::raiseIfCut() {
  if (!cut_.isCut() || cutSeen_) return;
  cutSeen_ = true;
  cut_.raise();
}

void RunEnd::waitUntil(machine::Nanos deadline) {
  p_.lookOutside();
  if (waitsAreOver()) return p_.skipTo(deadline);
  for (;;) {
    p_.deliverDue();
    raiseIfCut();
    if (p_.clock() >= deadline) return;
    p_.sleepUntil(deadline);
    raiseIfCut();
    if (p_.clock() >= deadline) return;
  }
}

void RunEnd::waitForKey() {
  p_.lookOutside();
  if (ended_.load()) return;
  // raiseIfCut() stays silent after its first throw, so the repeated cut must be raised directly.
  if (cutSeen_) cut_.raise();
  for (;;) {
    p_.deliverDue();
    raiseIfCut();
    if (!keys_.empty()) return;
    p_.sleepUntil(std::nullopt);
    raiseIfCut();
  }
}

void RunEnd::poll() {
  if (waitsAreOver()) return;
  p_.deliverDue();
  raiseIfCut();
}

void RunEnd::waitOutside(machine::Nanos length) {
  p_.lookOutside();
  if (cutSeen_) cut_.raise();
  raiseIfCut();
  p_.pauseOutside(length);
  raiseIfCut();
}

void RunEnd::finish() {
  if (!waitsAreOver()) p_.deliverDue();
  ended_.store(true);
}

}  // namespace leaper::platform::run
