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
#include <string>
#include <thread>

#include "platform/cut_state.hpp"
#include "screen/host.hpp"
#include "screen/input/key_queue.hpp"

namespace leaper::platform::sdl {

class GameThread {
 public:
  using Clock = std::chrono::steady_clock;

  // `wakeMain` asks the main thread's loop to look at the run again; it is called from the game thread.
  GameThread(screen::KeyQueue& keys, CutState& cut, std::function<void()> wakeMain,
             Clock::time_point start = Clock::now());
  // Cuts a game still running and joins it.
  ~GameThread();
  GameThread(const GameThread&) = delete;
  GameThread& operator=(const GameThread&) = delete;

  // ---- the main thread's side
  // Runs `game` on the game thread; an exception that leaves it is kept for join().
  void start(std::function<void()> game);
  // The game function has returned.
  bool finished() const { return finished_.load(); }
  // The program has ended (finish was called): nothing more is delivered or shown.
  bool ended() const { return ended_.load(); }
  // Records the cut (the first one counts) and wakes every wait of the game thread.
  void cut(screen::ExitStatus how, std::string reason);
  // Wakes every wait of the game thread to look at the cut state again: for a cut recorded on the CutState
  // itself (the script player's `close` or unwritable dump), which no wait would notice otherwise.
  void wakeWaits();
  // Waits for the game thread and rethrows what left the game function.
  void join();

  // ---- the game thread's side
  // Time since the start.
  screen::Nanos now() const { return Clock::now() - start_; }
  // Sleeps to the deadline. Throws an Interruption the first time the game sees a cut; after that, and once the
  // program has ended, waits no longer block.
  void waitUntil(screen::Nanos deadline);
  // Blocks until a keystroke is waiting. After a cut the wait is cut again every time, so no read loop spins.
  void waitForKey();
  // Looks for a cut without waiting.
  void poll();
  // The program has ended.
  void finish();

 private:
  bool waitsAreOver() const { return ended_.load() || cutSeen_; }
  void throwIfCut();

  screen::KeyQueue& keys_;
  CutState& cut_;
  std::function<void()> wakeMain_;
  Clock::time_point start_;
  std::thread thread_;
  std::exception_ptr failure_;  // written by the game thread, read after the join
  std::atomic<bool> finished_{false};
  std::atomic<bool> ended_{false};
  std::mutex mutex_;  // orders a cut against a sleeper's check
  std::condition_variable changed_;
  bool cutSeen_ = false;  // the game thread's own
};

}  // namespace leaper::platform::sdl
