// The replay workers.
#include "board/replay_pool.hpp"

#include <exception>
#include <utility>

namespace leaper::board {

ReplayPool::ReplayPool(std::size_t workers, std::size_t queueLength, ReplayLimits limits)
    : queueLength_(queueLength), limits_(limits) {
  workers_.reserve(workers);
  // The threads start at once, so everything work() uses must be declared before workers_.
  for (std::size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

ReplayPool::~ReplayPool() {
  {
    const std::lock_guard guard(lock_);
    // Set under the lock, or a worker that has just found nothing to do could sleep through the
    // notify and join would hang.
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
}

std::optional<std::future<ReplayResult>> ReplayPool::trySubmit(std::string recording) {
  std::future<ReplayResult> future;
  {
    const std::lock_guard guard(lock_);
    if (stopping_ || queue_.size() >= queueLength_) return std::nullopt;
    queue_.push_back(Job{std::move(recording), {}});
    // Taken under the lock: once it is released, a worker may move the job out or another caller
    // may change back().
    future = queue_.back().result.get_future();
  }
  wake_.notify_one();
  return future;
}

void ReplayPool::work() {
  for (;;) {
    Job job;
    {
      std::unique_lock guard(lock_);
      wake_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      job.result.set_value(replayRun(job.recording, limits_));
    } catch (...) {
      // The exception goes to the future's holder; escaping the thread, it would end the process.
      job.result.set_exception(std::current_exception());
    }
  }
}

}  // namespace leaper::board
