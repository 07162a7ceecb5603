// The rules of a run's end, for every platform: a cut is raised once (the first time the game looks after it);
// after a cut, and once the program has ended, no wait blocks; a key wait after a cut is cut again, so that no
// read loop spins; finishing delivers what is due at that instant and nothing later. A platform supplies only its
// own primitives: its clock, the delivery of what is due by now, and a sleep to a deadline.
#pragma once

#include <atomic>
#include <optional>

#include "platform/run/cut_state.hpp"
#include "machine/host.hpp"
#include "machine/input/key_queue.hpp"

namespace leaper::platform::run {

// What a platform does for the waits of its game.
class WaitPrimitives {
 public:
  virtual ~WaitPrimitives() = default;
  // The platform's time, without delivering anything.
  virtual machine::Nanos clock() const = 0;
  // Delivers what is due by now (scripted events, key repeats); a cut it brings is recorded on the cut state.
  virtual void deliverDue() = 0;
  // Sleeps until the deadline or until something may have changed before it (a key, a cut, an event falling
  // due); without a deadline, until a keystroke may be waiting or the run is cut. What falls due exactly at the
  // deadline is left for the next call.
  virtual void sleepUntil(std::optional<machine::Nanos> deadline) = 0;
  // Looks outside before a wait begins (a platform that is not woken by a stop signal looks for one here); a cut
  // it finds is recorded on the cut state.
  virtual void lookOutside() {}
  // A wait that no longer blocks (after a cut or the end): a virtual clock still moves to its end.
  virtual void skipTo(machine::Nanos deadline) { (void)deadline; }
  // Sleeps for `length` of real time, or until the run is cut: a wait for another program, which keeps real time
  // whatever the platform's clock does. A platform whose clock is real time sleeps on it; one whose clock is not
  // sleeps in real time and records a cut it finds meanwhile on the cut state.
  virtual void pauseOutside(machine::Nanos length) { sleepUntil(clock() + length); }
};

class RunEnd {
 public:
  RunEnd(CutState& cut, input::KeyQueue& keys, WaitPrimitives& primitives) : cut_(cut), keys_(keys), p_(primitives) {}

  // The game's calls. Each throws the Interruption of a cut the first time the game meets it.
  void waitUntil(machine::Nanos deadline);
  void waitForKey();
  // Delivers what is due, without waiting.
  void poll();
  // Waits `length` of real time for something outside the program (another program's lock on a file): a cut
  // ends the wait and is raised; after a cut the wait is cut again at once, so that no loop of tries spins.
  void waitOutside(machine::Nanos length);
  // The program has ended: what is due at this instant still happens (a cut it brings is kept for the exit
  // status), nothing later, and no wait blocks any more.
  void finish();

  // Safe from any thread.
  bool ended() const { return ended_.load(); }

 private:
  bool waitsAreOver() const { return ended_.load() || cutSeen_; }
  void raiseIfCut();

  CutState& cut_;
  input::KeyQueue& keys_;
  WaitPrimitives& p_;
  std::atomic<bool> ended_{false};
  bool cutSeen_ = false;  // the game's own
};

}  // namespace leaper::platform::run
