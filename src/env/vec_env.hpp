// A pool of environments stepped together on worker threads: one call steps every environment and writes its
// observation, reward, flags and info into its row of the caller's arrays. An environment whose episode ended is
// reset by the next call (its action ignored; its row then shows the new episode's start, reward 0, no flags).
// Each environment's results are those it gives stepped alone with the same calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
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

// Where a call writes: rows of numEnvs; obs holds observationBytes(type) bytes a row, infos kInfoFields values.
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
  // one apart from a random start, so that the environments play distinct games (as many as there are games). numThreads counts the calling thread, which works too; 0 means one per core.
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
  // Steps every environment with its action (rewards 0-4), or resets one whose episode has ended.
  void step(std::span<const std::int32_t> actions, const Batch& out);

 private:
  void checkBatch(const Batch& out) const;
  void writeRow(std::size_t i, const StepResult& r, const Batch& out);
  // Runs job(i) for every environment on all threads; the first exception is thrown here.
  template <class Job>
  void runAll(Job& job);
  void runRound();
  void workOn();
  void workerLoop();

  EnvOptions options_;
  std::vector<std::unique_ptr<Environment>> envs_;
  std::vector<std::uint64_t> firstSeeds_;
  bool seeded_ = false;

  // One round: the job, the next environment to take, the workers still at it, and the first failure.
  void (*job_)(void*, std::size_t) = nullptr;
  void* jobContext_ = nullptr;
  std::atomic<std::size_t> next_{0};
  std::atomic<int> busy_{0};
  std::atomic<std::uint64_t> round_{0};
  std::atomic<bool> stopping_{false};
  std::exception_ptr failure_;
  std::atomic<bool> failed_{false};
  // Set while a call runs: a second caller finds it set and is refused.
  std::atomic<bool> inCall_{false};
  std::vector<std::jthread> workers_;
};

}  // namespace leaper::env
