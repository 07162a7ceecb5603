// The window's game thread and the way its run ends. The game runs on a thread of its own and sleeps in the
// waits here; the main thread runs the window. A cut from outside (the window closed, a signal, the script's
// `close`) wakes whatever the game is waiting in, which then unwinds with an Interruption; the program's own end
// (finish) and the game function's return wake the main thread. No SDL here, so the protocol is tested on its
// own, across real threads.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/run/cut_state.hpp"
#include "platform/sound/timeline_frontier.hpp"
#include "platform/live/wait_chain.hpp"
#include "platform/run/run_end.hpp"
#include "machine/host.hpp"
#include "machine/input/key_queue.hpp"

namespace leaper::platform::window {

class GameThread : private run::WaitPrimitives {
 public:
  using Clock = std::chrono::steady_clock;

  // `wakeMain` asks the main thread's loop to look at the run again; it is called from the game thread.
  // The game's waits tell `frontier` how far the tone timeline is settled; it counts time from the same start.
  // `pace`: the game's time runs that many times as fast as real time (a playback watched fast).
  GameThread(input::KeyQueue& keys, run::CutState& cut, sound::TimelineFrontier& frontier,
             std::function<void()> wakeMain, Clock::time_point start = Clock::now(), int pace = 1);
  // Cuts a game still running and joins it.
  ~GameThread() override;
  GameThread(const GameThread&) = delete;
  GameThread& operator=(const GameThread&) = delete;

  // ---- the main thread's side
  // Runs `game` on the game thread; an exception that leaves it is kept for join().
  void start(std::function<void()> game);
  // The game function has returned.
  bool finished() const { return finished_.load(); }
  // The program has ended (finish was called): nothing more is delivered or shown.
  bool ended() const { return end_.ended(); }
  // Records the cut (the first one counts) and wakes every wait of the game thread.
  void cut(machine::ExitStatus how, std::string reason);
  // Wakes every wait of the game thread to look at the cut state again: for a cut recorded on the CutState
  // itself (the script player's `close` or unwritable dump), which no wait would notice otherwise.
  void wakeWaits();
  // Waits for the game thread and rethrows what left the game function.
  void join();

  // ---- the game thread's side
  // The game's time: the end of its last wait (chained from wait to wait, as virtual time is), or when the last
  // key it waited for came.
  machine::Nanos now() const { return chain_.now(); }
  // The waits, by the rules of a run's end (run_end.hpp): a cut wakes them and is thrown as an Interruption. A
  // wait sleeps to its deadline on the clock and returns at once when the game is behind it.
  void waitUntil(machine::Nanos deadline);
  void waitForKey();
  void poll() { end_.poll(); }
  // A wait for another program (its lock on a file): it sleeps in real time, off the game's chain of waits, and a
  // cut wakes it as it wakes the others.
  void waitOutside(machine::Nanos length) { end_.waitOutside(length); }
  // The program has ended.
  void finish();

 private:
  // WaitPrimitives: the main thread delivers everything, so the game thread only sleeps, woken by a cut (or, in
  // a key wait, a key).
  machine::Nanos clock() const override { return (Clock::now() - start_) * pace_; }
  void deliverDue() override {}
  void sleepUntil(std::optional<machine::Nanos> deadline) override;

  input::KeyQueue& keys_;
  run::CutState& cut_;
  std::function<void()> wakeMain_;
  Clock::time_point start_;
  int pace_;
  std::thread thread_;
  std::exception_ptr failure_;  // written by the game thread, read after the join
  std::atomic<bool> finished_{false};
  std::mutex mutex_;  // orders a cut against a sleeper's check
  std::condition_variable changed_;
  run::RunEnd end_;
  live::WaitChain chain_;  // the game thread's own
  sound::TimelineFrontier& frontier_;
};

}  // namespace leaper::platform::window
