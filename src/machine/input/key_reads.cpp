// The game's key reads. A poll delivers what is due first, so a key due at this instant is seen.
#include "machine/input/key_reads.hpp"

#include "machine/input/key_source.hpp"
#include "machine/machine.hpp"

namespace leaper::input {
namespace {

// Reads that consume a keystroke go through takeKey, so a key source, when there is one, stands in
// for the queue. Polling reads let the host deliver first; blocking reads sleep in the host and
// then take.
std::optional<Keystroke> takeKey(machine::Machine& m) { return m.keySource ? m.keySource->take(m.keys) : m.keys.take(); }

}  // namespace

std::string readKey(machine::Machine& m) {
  m.host.poll();
  const auto k = takeKey(m);
  if (!k) return "";
  if (k->isExtended()) return std::string{'\0', static_cast<char>(k->scan)};
  return std::string(1, static_cast<char>(k->character));
}

Keystroke nextKeystroke(machine::Machine& m) {
  for (;;) {
    m.host.waitForKey();
    // A wait can end with nothing to take; the loop then waits again.
    if (const auto k = takeKey(m)) return *k;
  }
}

void awaitKeystroke(machine::Machine& m) { m.host.waitForKey(); }

std::string waitKeys(machine::Machine& m, int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys.push_back(static_cast<char>(nextKeystroke(m).character));
  return keys;
}

std::string waitKeysPaused(machine::Machine& m, int n) {
  // The destructor ends the pause even when an exception cuts the wait short.
  struct Paused {
    explicit Paused(machine::Host& h) : host(h) { host.pauseChanged(true); }
    ~Paused() { host.pauseChanged(false); }
    Paused(const Paused&) = delete;
    Paused& operator=(const Paused&) = delete;
    machine::Host& host;
  } paused(m.host);
  return waitKeys(m, n);
}

void flushKeyboard(machine::Machine& m) {
  // Keys already due must enter the queue before it is cleared, or they would survive the flush.
  m.host.poll();
  m.keys.clear();
}

}  // namespace leaper::input
