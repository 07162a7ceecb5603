// The workers that replay runs: a fixed number of threads and a queue of bounded length, so that the processor
// time and the memory that replays take are bounded under any load. A run that finds the queue full is not
// taken (the board answers 503 and when to try again).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "board/replay.hpp"

namespace leaper::board {

class ReplayPool {
 public:
  ReplayPool(std::size_t workers, std::size_t queueLength, ReplayLimits limits);
  // Finishes the runs queued, then joins the workers.
  ~ReplayPool();
  ReplayPool(const ReplayPool&) = delete;
  ReplayPool& operator=(const ReplayPool&) = delete;

  // The run's replay, to come; nullopt when the queue is full.
  std::optional<std::future<ReplayResult>> trySubmit(std::string recording);

 private:
  struct Job {
    std::string recording;
    std::promise<ReplayResult> result;
  };
  void work();

  const std::size_t queueLength_;
  const ReplayLimits limits_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace leaper::board
