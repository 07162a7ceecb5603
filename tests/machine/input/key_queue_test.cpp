// The key queue between the input thread that fills it and the game thread that drains it.
#include <gtest/gtest.h>

#include <atomic>
#include <semaphore>
#include <thread>
#include <vector>

#include "machine/input/key_codes.hpp"
#include "machine/input/key_queue.hpp"

namespace leaper::input {
namespace {

constexpr int kKeystrokes = 50000;

std::uint8_t characterOf(int i) { return static_cast<std::uint8_t>(1 + i % 251); }

// The filler pushes as fast as the queue has room (it holds a credit for every free place), so no keystroke
// may be dropped: the drainer must see every one exactly once, in order.
TEST(KeyQueueCrossThread, NothingLostOrDoubledBelowCapacity) {
  KeyQueue q;
  std::counting_semaphore<KeyQueue::kCapacity> room(KeyQueue::kCapacity);
  std::atomic<bool> cancelled{false};
  std::vector<std::uint8_t> received;
  received.reserve(kKeystrokes);

  std::thread drainer([&] {
    while (received.size() < static_cast<std::size_t>(kKeystrokes)) {
      if (!q.waitNonEmpty(cancelled)) break;
      while (auto k = q.take()) {
        received.push_back(k->character);
        room.release();
      }
    }
  });
  std::thread filler([&] {
    for (int i = 0; i < kKeystrokes; ++i) {
      room.acquire();
      q.type(characterOf(i));
    }
  });
  filler.join();
  drainer.join();

  ASSERT_EQ(received.size(), static_cast<std::size_t>(kKeystrokes));
  for (int i = 0; i < kKeystrokes; ++i)
    if (received[static_cast<std::size_t>(i)] != characterOf(i)) FAIL() << "keystroke " << i << " out of place";
  EXPECT_TRUE(q.empty());
}

// Without waiting for room the filler overruns the queue: keystrokes may be dropped, but what arrives is the
// sent sequence with gaps, in order, each keystroke at most once.
TEST(KeyQueueCrossThread, OverrunDropsButNeverDoubles) {
  KeyQueue q;
  std::atomic<bool> done{false};
  std::vector<std::uint8_t> received;

  std::thread drainer([&] {
    for (;;) {
      const bool finished = done.load();
      while (auto k = q.take()) received.push_back(k->character);
      if (finished) break;
      std::this_thread::yield();
    }
  });
  std::thread filler([&] {
    for (int i = 0; i < kKeystrokes; ++i) q.type(characterOf(i));
    done.store(true);
  });
  filler.join();
  drainer.join();

  ASSERT_LE(received.size(), static_cast<std::size_t>(kKeystrokes));
  ASSERT_GE(received.size(), KeyQueue::kCapacity);
  int sent = 0;
  for (std::uint8_t c : received) {
    while (sent < kKeystrokes && characterOf(sent) != c) ++sent;
    ASSERT_LT(sent, kKeystrokes) << "received more than the sent sequence holds";
    ++sent;
  }
}

TEST(KeyQueueCrossThread, WakeAllReleasesAWaiterWhenCancelled) {
  KeyQueue q;
  std::atomic<bool> cancelled{false};
  std::atomic<bool> result{true};
  std::thread waiter([&] { result = q.waitNonEmpty(cancelled); });
  cancelled = true;
  q.wakeAll();
  waiter.join();
  EXPECT_FALSE(result.load());
}

TEST(KeyQueueCrossThread, WaiterWakesForAKeystrokeFromAnotherThread) {
  KeyQueue q;
  std::atomic<bool> cancelled{false};
  std::thread presser([&] { q.press(Key::F10); });
  EXPECT_TRUE(q.waitNonEmpty(cancelled));
  presser.join();
  EXPECT_EQ(q.take(), (Keystroke{0, 68}));
}

}  // namespace
}  // namespace leaper::input
