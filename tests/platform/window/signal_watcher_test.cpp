// The stop signals' watcher: each stop signal sent to the process is taken and told on the watcher's thread, a
// signal that came before the watcher started is told at once, and a stop signal ends a waiting game as it did
// when the window's loop looked for it: status 3, "stopped by a signal".
#include "platform/window/signal_watcher.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/run/cut_state.hpp"
#include "platform/window/game_thread.hpp"
#include "platform/run/stop_signals.hpp"
#include "machine/input/key_queue.hpp"

namespace leaper::platform::window {
namespace {

using namespace std::chrono_literals;

// The signals blocked as main blocks them, before any thread starts; the mask as it was afterwards.
class StopSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    const sigset_t set = run::stopSignalSet();
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &set, &old_), 0);
  }
  void TearDown() override {
    EXPECT_FALSE(run::stopSignalPending());
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

  // Counts what the watcher tells and lets the test wait for it.
  struct Arrivals {
    void told() {
      {
        std::lock_guard lock(mutex);
        ++count;
      }
      changed.notify_all();
    }
    bool reach(int n) {
      std::unique_lock lock(mutex);
      return changed.wait_for(lock, 5s, [&] { return count >= n; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
  };

 private:
  sigset_t old_;
};

TEST_F(StopSignals, EachStopSignalSentToTheProcessIsTakenAndTold) {
  Arrivals arrivals;
  SignalWatcher watcher([&] { arrivals.told(); });
  int sent = 0;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    ASSERT_EQ(kill(getpid(), signal), 0);
    ASSERT_TRUE(arrivals.reach(++sent));
    // Taken: nothing is left pending for anyone else.
    for (int i = 0; i < 100 && run::stopSignalPending(); ++i) std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(run::stopSignalPending());
  }
}

TEST_F(StopSignals, ASignalThatCameBeforeTheWatcherIsToldAtOnce) {
  ASSERT_EQ(kill(getpid(), SIGTERM), 0);
  ASSERT_TRUE(run::stopSignalPending());
  Arrivals arrivals;
  SignalWatcher watcher([&] { arrivals.told(); });
  EXPECT_TRUE(arrivals.reach(1));
}

TEST_F(StopSignals, AWatcherWithNothingToTellEndsAtOnceAndLeavesLaterSignalsPending) {
  Arrivals arrivals;
  const auto began = std::chrono::steady_clock::now();
  { SignalWatcher watcher([&] { arrivals.told(); }); }
  EXPECT_LT(std::chrono::steady_clock::now() - began, 2s);
  EXPECT_EQ(arrivals.count, 0);
  ASSERT_EQ(kill(getpid(), SIGHUP), 0);
  EXPECT_TRUE(run::stopSignalPending());
  const sigset_t set = run::stopSignalSet();
  const timespec none{0, 0};
  EXPECT_EQ(sigtimedwait(&set, nullptr, &none), SIGHUP);
}

TEST_F(StopSignals, ASignalEndsAGameWaitingForAKeyAsStoppedByASignal) {
  input::KeyQueue keys;
  run::CutState cut;
  const auto start = GameThread::Clock::now();
  sound::TimelineFrontier frontier{start};
  GameThread game{keys, cut, frontier, [] {}, start};
  std::atomic<bool> interrupted{false};
  game.start([&] {
    try {
      game.waitForKey();
    } catch (const machine::Interruption&) {
      interrupted = true;
    }
  });
  {
    // As the window's loop does with the watcher's event.
    SignalWatcher watcher([&] { game.cut(machine::ExitStatus::Cut, "stopped by a signal"); });
    std::this_thread::sleep_for(20ms);  // the game is in its key wait
    ASSERT_EQ(kill(getpid(), SIGINT), 0);
    for (int i = 0; i < 5000 && !game.finished(); ++i) std::this_thread::sleep_for(1ms);
  }
  game.join();
  EXPECT_TRUE(interrupted);
  EXPECT_EQ(cut.how(), machine::ExitStatus::Cut);
  EXPECT_EQ(static_cast<int>(*cut.how()), 3);
  EXPECT_EQ(cut.reason(), "stopped by a signal");
}

}  // namespace
}  // namespace leaper::platform::window
