// A pool of environments stepped together on worker threads. In a round (reset, step) one call steps every
// environment and writes its observation, reward, flags and info into its row of the caller's arrays; in the
// asynchronous mode, send() hands some environments their actions and recv() returns the first results to come
// back, a batch at a time, so that a slow worker holds up only its own environments. An environment whose episode
// ended is reset by the next step it is given (its action ignored; its row then shows the new episode's start,
// reward 0, no flags). Each environment's results are those it gives stepped alone with the same calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <thread>
#include <vector>

#include "env/environment.hpp"

namespace leaper::env {

// A call into a pool while another call into it runs (from another thread): refused, the running call unharmed.
struct PoolBusy : std::logic_error {
  PoolBusy() : std::logic_error("the pool is already running a call from another thread: call it from one thread at a time") {}
};

// The numbers of info per environment, in this order: lives, level, score, countdown, homes filled, frog row,
// frog column.
inline constexpr std::size_t kInfoFields = 7;

// Where a call writes: rows of environments (or of a batch, for recv); obs holds observationBytes(type) bytes a
// row, infos kInfoFields values.
struct Batch {
  std::span<std::uint8_t> obs;
  std::span<float> rewards;
  std::span<std::uint8_t> terminated;
  std::span<std::uint8_t> truncated;
  std::span<std::int32_t> infos;
};

class VecEnv {
 public:
  // seeds: one for each environment's first episode (later episodes follow their sequence), or empty for seeds
  // one apart from a random start, so that the environments play distinct games (as many as there are games).
  // numThreads counts the calling thread, which works in a round too; 0 means one per core. Each thread has a
  // block of environments of its own, and takes others' only once its own are done.
  VecEnv(int numEnvs, int numThreads, std::vector<std::uint64_t> seeds, EnvOptions options);
  ~VecEnv();
  VecEnv(const VecEnv&) = delete;
  VecEnv& operator=(const VecEnv&) = delete;

  int size() const { return static_cast<int>(envs_.size()); }
  int threads() const { return static_cast<int>(workers_.size()) + 1; }
  const EnvOptions& options() const { return options_; }
  Environment& at(int i) { return *envs_[static_cast<std::size_t>(i)]; }

  // A call made while another runs throws PoolBusy.
  // Resets the environments the mask chooses (all when it is empty; one byte each, nonzero to reset), leaving the
  // others' rows as they were: with the seeds given (one each, nullopt for the environment's next seed), else
  // with the pool's seeds the first time and the next of each environment's sequence afterwards. The first reset
  // resets every environment.
  void reset(const Batch& out, std::span<const std::optional<std::uint64_t>> seeds = {},
             std::span<const std::uint8_t> mask = {});
  // Steps every environment with its action (0-4), or resets one whose episode has ended.
  void step(std::span<const std::int32_t> actions, const Batch& out);

  // The asynchronous mode. asyncReset(batchSize) sends every environment a reset (the pool's seeds the first
  // time; the batch size is fixed by the first); send() gives each environment listed its action (or resets it, when its episode has ended), an
  // environment being sent again only once its last result has been received; recv() waits for the next
  // batchSize results, in the order they came back, and returns them where the workers wrote them: rows the pool
  // keeps until the next send. A round (reset, step) is refused while results are outstanding.
  struct Received {
    Batch rows;
    std::span<const std::int32_t> envIds;
  };
  void asyncReset(std::size_t batchSize);
  void send(std::span<const std::int32_t> actions, std::span<const std::int32_t> envIds);
  Received recv();
  std::size_t batchSize() const { return batchSize_; }
  // Sent and not yet received.
  int outstanding() const { return outstanding_; }

 private:
  // A thread's block of environments: [first, end), and the next to take in the present round (the round's number
  // in the high half), which others may take too once their own blocks are done.
  struct alignas(64) Block {
    std::atomic<std::uint64_t> cursor{0};
    std::uint32_t first = 0;
    std::uint32_t end = 0;
  };
  // One environment's part in the asynchronous mode: its action, and whether it resets.
  struct Order {
    std::int32_t action = 0;
    bool reset = false;
  };

  void checkBatch(const Batch& out, std::size_t rows) const;
  void checkNoneOutstanding() const;
  void writeRow(const Environment& e, std::size_t row, const StepResult& r, const Batch& out) const;
  void fail(std::exception_ptr error);
  // Throws the failure kept, if any, and forgets it.
  void throwFailure();
  // Runs job(i) for every environment on all threads; the first exception is thrown here.
  template <class Job>
  void runAll(Job& job);
  // The calling thread's or a worker's part of the round: its own block, then what is left of the others'.
  std::size_t workRound(std::size_t self, std::uint32_t round);
  // A worker's part of the asynchronous orders sent: until none is waiting.
  void workOrders();
  StepResult runOrder(std::size_t i);
  void workerLoop(std::size_t self);
  // Waits until `value` differs from `seen`: spinning a while, then asleep (counted in `sleepers`).
  static void waitChange(const std::atomic<std::uint64_t>& value, std::uint64_t seen, std::atomic<int>& sleepers);

  EnvOptions options_;
  std::vector<std::unique_ptr<Environment>> envs_;
  std::vector<std::uint64_t> firstSeeds_;
  bool seeded_ = false;
  // Set while a call runs: a second caller finds it set and is refused.
  std::atomic<bool> inCall_{false};

  // The rounds: the job, the blocks, the environments not yet done, and the first failure.
  void (*job_)(void*, std::size_t) = nullptr;
  void* jobContext_ = nullptr;
  std::vector<Block> blocks_;
  alignas(64) std::atomic<std::uint64_t> remaining_{0};
  std::atomic<int> callerAsleep_{0};
  // Moves on with every round and every send: a worker waits for it to change.
  alignas(64) std::atomic<std::uint64_t> signal_{0};
  std::atomic<int> workersAsleep_{0};
  std::atomic<bool> stopping_{false};
  // The first failure of a round, or of the orders since the last recv.
  std::mutex failureMutex_;
  std::exception_ptr failure_;
  std::atomic<bool> failed_{false};

  // The asynchronous mode: the orders, the queue of environments sent (written by the caller, taken by the
  // workers), and the ring of results come back (written by the workers, read by the caller): batchSize_ rows at
  // a time, a whole number of batches of at least one row for each environment.
  std::vector<Order> orders_;
  std::unique_ptr<std::atomic<std::int32_t>[]> sent_;
  alignas(64) std::atomic<std::uint64_t> sentTail_{0};
  alignas(64) std::atomic<std::uint64_t> sentHead_{0};
  std::size_t batchSize_ = 0;
  std::size_t ringRows_ = 0;
  std::vector<std::int32_t> done_;
  std::unique_ptr<std::atomic<std::uint64_t>[]> doneReady_;
  alignas(64) std::atomic<std::uint64_t> doneTail_{0};
  std::uint64_t doneHead_ = 0;
  std::vector<std::uint8_t> outstandingEnv_;
  int outstanding_ = 0;
  std::vector<std::uint8_t> rowObs_;
  std::vector<float> rowRewards_;
  std::vector<std::uint8_t> rowTerminated_, rowTruncated_;
  std::vector<std::int32_t> rowInfos_;

  std::vector<std::jthread> workers_;
};

}  // namespace leaper::env
