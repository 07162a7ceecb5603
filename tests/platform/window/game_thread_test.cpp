// The window's game thread and the end of its run, across real threads: a cut from the main thread wakes every
// kind of wait, a key wait after a cut is cut again, the program's end wakes the main thread, and whatever leaves
// the game reaches the caller of join.
#include "platform/window/game_thread.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/run/cut_state.hpp"
#include "machine/input/key_queue.hpp"

namespace leaper::platform::window {
namespace {

using namespace std::chrono_literals;
using machine::ExitStatus;
using machine::Interruption;

struct GameRun {
  input::KeyQueue keys;
  run::CutState cut;
  std::atomic<int> wakes{0};
  GameThread::Clock::time_point start = GameThread::Clock::now();
  sound::TimelineFrontier frontier{start};
  GameThread game{keys, cut, frontier, [this] { ++wakes; }, start};

  // Waits (with a generous limit) until the game function has returned.
  bool finishes() {
    for (int i = 0; i < 5000 && !game.finished(); ++i) std::this_thread::sleep_for(1ms);
    return game.finished();
  }
};

// What one game function caught from its wait, for the main thread to look at after the join.
struct Caught {
  std::optional<ExitStatus> how;
  std::string reason;
  void take(const Interruption& i) {
    how = i.how;
    reason = i.reason;
  }
};

// A cut comes through the game thread (the window closed, a signal), or is recorded on the cut state itself (the
// script player's `close` or unwritable dump), after which the main thread wakes the waits.
TEST(GameThreadCrossThread, ACutWakesEachKindOfWait) {
  const std::function<void(GameThread&)> waits[] = {
      [](GameThread& g) { g.waitUntil(24h); },
      [](GameThread& g) { g.waitForKey(); },
  };
  const std::function<void(GameRun&)> cuts[] = {
      [](GameRun& r) { r.game.cut(ExitStatus::Cut, "the window was closed"); },
      [](GameRun& r) {
        r.cut.cut(ExitStatus::Cut, "the window was closed");
        r.game.wakeWaits();
      },
  };
  for (std::size_t w = 0; w < std::size(waits); ++w)
    for (std::size_t c = 0; c < std::size(cuts); ++c) {
      SCOPED_TRACE("wait " + std::to_string(w) + ", cut " + std::to_string(c));
      const auto& wait = waits[w];
      GameRun run;
      Caught caught;
      std::atomic<bool> waiting{false};
      run.game.start([&] {
        try {
          waiting = true;
          wait(run.game);
        } catch (const Interruption& i) {
          caught.take(i);
        }
      });
      // Once the game thread is at its wait, the wait holds it until the cut.
      for (int i = 0; i < 5000 && !waiting.load(); ++i) std::this_thread::sleep_for(1ms);
      ASSERT_TRUE(waiting.load());
      std::this_thread::sleep_for(20ms);
      EXPECT_FALSE(run.game.finished());
      cuts[c](run);
      ASSERT_TRUE(run.finishes());
      run.game.join();
      EXPECT_EQ(caught.how, ExitStatus::Cut);
      EXPECT_EQ(caught.reason, "the window was closed");
      EXPECT_GE(run.wakes.load(), 1);  // the game's return woke the main thread
    }
}

TEST(GameThreadCrossThread, AfterACutKeyWaitsAreCutAgainAndOtherWaitsNoLongerBlock) {
  GameRun run;
  int cutAgain = 0;
  bool sleptThrough = false;
  run.game.start([&] {
    try {
      run.game.waitUntil(24h);
    } catch (const Interruption&) {
    }
    // endProgram's own steps may wait (a tone's end); they return at once now.
    run.game.waitUntil(run.game.now() + 24h);
    run.game.poll();
    sleptThrough = true;
    for (int i = 0; i < 3; ++i) {
      try {
        run.game.waitForKey();
      } catch (const Interruption&) {
        ++cutAgain;
      }
    }
  });
  run.game.cut(ExitStatus::Cut, "stopped by a signal");
  ASSERT_TRUE(run.finishes());
  run.game.join();
  EXPECT_TRUE(sleptThrough);
  EXPECT_EQ(cutAgain, 3);
}

TEST(GameThreadCrossThread, AKeyPressedOnTheMainThreadEndsAKeyWait) {
  GameRun run;
  std::optional<input::Keystroke> got;
  run.game.start([&] {
    run.game.waitForKey();
    got = run.keys.take();
  });
  std::this_thread::sleep_for(10ms);
  run.keys.type('K');
  ASSERT_TRUE(run.finishes());
  run.game.join();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->character, 'K');
  EXPECT_FALSE(run.cut.isCut());
}

TEST(GameThreadCrossThread, TheFirstCutDecidesHowAndWhy) {
  GameRun run;
  Caught caught;
  run.game.start([&] {
    try {
      run.game.waitUntil(24h);
    } catch (const Interruption& i) {
      caught.take(i);
    }
  });
  std::thread other([&] { run.game.cut(ExitStatus::BadInput, "cannot write the dump x.png"); });
  other.join();
  run.game.cut(ExitStatus::Cut, "the window was closed");
  ASSERT_TRUE(run.finishes());
  run.game.join();
  EXPECT_EQ(caught.how, ExitStatus::BadInput);
  EXPECT_EQ(run.cut.how(), ExitStatus::BadInput);
  EXPECT_EQ(run.cut.reason(), "cannot write the dump x.png");
}

TEST(GameThreadCrossThread, FinishWakesTheMainThreadAndEndsTheWaits) {
  GameRun run;
  std::atomic<bool> finished{false};
  run.game.start([&] {
    run.game.finish();
    finished = true;
    run.game.waitUntil(24h);  // returns at once: the program has ended
    run.game.waitForKey();
  });
  ASSERT_TRUE(run.finishes());
  run.game.join();
  EXPECT_TRUE(run.game.ended());
  EXPECT_TRUE(finished.load());
  EXPECT_GE(run.wakes.load(), 2);  // finish, then the game's return
  EXPECT_FALSE(run.cut.isCut());
}

// The game's time is the chain of its waits, not the clock: each deadline counts from the end of the one before.
// While the game sleeps, the frontier stands at the deadline; while it waits for a key, it follows the clock.
TEST(GameThreadCrossThread, TheGamesTimeIsTheChainOfItsWaitsAndTheFrontierFollowsThem) {
  GameRun run;
  std::vector<machine::Nanos> times;
  std::atomic<bool> inKeyWait{false};
  run.game.start([&] {
    for (int i = 0; i < 5; ++i) {
      run.game.waitUntil(run.game.now() + 3ms);
      times.push_back(run.game.now());
    }
    run.game.waitUntil(run.game.now() + 200ms);
    inKeyWait = true;
    run.game.waitForKey();
    times.push_back(run.game.now());
  });
  // During the long wait, the frontier stands at its deadline.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(run.frontier.at(0ns), 215ms);
  for (int i = 0; i < 2000 && !inKeyWait.load(); ++i) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(20ms);
  const machine::Nanos clock = GameThread::Clock::now() - run.start;
  EXPECT_GE(run.frontier.at(clock), clock);
  run.keys.type('K');
  ASSERT_TRUE(run.finishes());
  run.game.join();
  ASSERT_EQ(times.size(), 6U);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(times[static_cast<std::size_t>(i)], (i + 1) * 3ms);
  EXPECT_GE(times[5], clock);  // the key came at the clock
  EXPECT_EQ(run.frontier.at(0ns), times[5]);
}

TEST(GameThreadCrossThread, WhatLeavesTheGameReachesJoin) {
  GameRun run;
  run.game.start([] { throw std::runtime_error("cannot open the audio device"); });
  ASSERT_TRUE(run.finishes());
  EXPECT_THROW(run.game.join(), std::runtime_error);
}

TEST(GameThreadCrossThread, DestroyingARunningGameCutsAndJoinsIt) {
  std::atomic<bool> interrupted{false};
  {
    GameRun run;
    run.game.start([&] {
      try {
        run.game.waitForKey();
      } catch (const Interruption&) {
        interrupted = true;
      }
    });
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(interrupted.load());
}

}  // namespace
}  // namespace leaper::platform::window
