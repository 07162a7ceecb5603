// The game's key reads. A poll delivers what is due first, so a key due at this instant is seen.
#include "screen/input/key_reads.hpp"

#include "screen/input/key_source.hpp"
#include "screen/machine.hpp"

namespace leaper::screen {
namespace {

// Serves the game's key reads, polled or blocking, through one helper that prefers the machine's
// key source over its queue. Blocking reads build on nextKeystroke, which sleeps in the host.
std::optional<Keystroke> takeKey(Machine& m) { return m.keySource ? m.keySource->take(m.keys) : m.keys.take(); }

}  // namespace

std::string readKey(Machine& m) {
  m.host.poll();
  const auto k = takeKey(m);
  if (!k) return "";
  // The braces build a two-character string; a "\0" literal would end at its first byte and come
  // out empty.
  if (k->isExtended()) return std::string{'\0', static_cast<char>(k->scan)};
  return std::string(1, static_cast<char>(k->character));
}

Keystroke nextKeystroke(Machine& m) {
  for (;;) {
    m.host.waitForKey();
    // The wait can return with no keystroke to take, so the loop waits again.
    if (const auto k = takeKey(m)) return *k;
  }
}

void awaitKeystroke(Machine& m) { m.host.waitForKey(); }

std::string waitKeys(Machine& m, int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys.push_back(static_cast<char>(nextKeystroke(m).character));
  return keys;
}

std::string waitKeysPaused(Machine& m, int n) {
  struct Paused {
    explicit Paused(Host& h) : host(h) { host.pauseChanged(true); }
    // Running in the destructor, this ends the pause even when waitKeys leaves by an exception.
    ~Paused() { host.pauseChanged(false); }
    Paused(const Paused&) = delete;
    Paused& operator=(const Paused&) = delete;
    Host& host;
  } paused(m.host);
  return waitKeys(m, n);
}

void flushKeyboard(Machine& m) {
  m.host.poll();
  m.keys.clear();
}

}  // namespace leaper::screen
