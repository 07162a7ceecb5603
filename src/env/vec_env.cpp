// The pool's rounds: the calling thread publishes a job and works on it with the workers, each taking the next
// environment not yet taken, and sleeps until the last worker is done. Workers sleep between rounds.
#include "env/vec_env.hpp"

#include <algorithm>
#include <array>
#include <random>
#include <stdexcept>
#include <string>

namespace leaper::env {
namespace {

// Holds the pool's in-call flag for one call, or refuses the call when another holds it.
class OneCallAtATime {
 public:
  explicit OneCallAtATime(std::atomic<bool>& inCall) : inCall_(inCall) {
    if (inCall_.exchange(true, std::memory_order_acquire)) throw PoolBusy{};
  }
  ~OneCallAtATime() { inCall_.store(false, std::memory_order_release); }
  OneCallAtATime(const OneCallAtATime&) = delete;
  OneCallAtATime& operator=(const OneCallAtATime&) = delete;

 private:
  std::atomic<bool>& inCall_;
};

}  // namespace

VecEnv::VecEnv(int numEnvs, int numThreads, std::vector<std::uint64_t> seeds, EnvOptions options)
    : options_(options), firstSeeds_(std::move(seeds)) {
  if (numEnvs < 1) throw std::invalid_argument("num_envs must be at least 1");
  if (numThreads < 0) throw std::invalid_argument("num_threads must not be negative");
  if (!firstSeeds_.empty() && firstSeeds_.size() != static_cast<std::size_t>(numEnvs))
    throw std::invalid_argument("seeds must give one seed for each environment");
  checkOptions(options_);
  if (numThreads == 0) numThreads = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
  numThreads = std::min(numThreads, numEnvs);
  if (firstSeeds_.empty()) {
    // Seeds one apart from a random start: as many distinct games as there are environments, up to kGames.
    std::random_device entropy;
    const std::uint64_t start = ((std::uint64_t{entropy()} << 32) | entropy()) >> 1;  // far from wrapping round
    for (int i = 0; i < numEnvs; ++i) firstSeeds_.push_back(start + static_cast<std::uint64_t>(i));
  }
  envs_.reserve(static_cast<std::size_t>(numEnvs));
  for (int i = 0; i < numEnvs; ++i) envs_.push_back(std::make_unique<Environment>(options_));
  workers_.reserve(static_cast<std::size_t>(numThreads - 1));
  for (int t = 1; t < numThreads; ++t) workers_.emplace_back([this] { workerLoop(); });
}

VecEnv::~VecEnv() {
  stopping_.store(true, std::memory_order_relaxed);
  round_.fetch_add(1, std::memory_order_release);
  round_.notify_all();
  workers_.clear();
}

void VecEnv::workOn() {
  const std::size_t n = envs_.size();
  for (std::size_t i = next_.fetch_add(1, std::memory_order_relaxed); i < n;
       i = next_.fetch_add(1, std::memory_order_relaxed)) {
    try {
      job_(jobContext_, i);
    } catch (...) {
      if (!failed_.exchange(true, std::memory_order_relaxed)) failure_ = std::current_exception();
    }
  }
}

void VecEnv::workerLoop() {
  std::uint64_t seen = 0;
  for (;;) {
    round_.wait(seen, std::memory_order_acquire);
    seen = round_.load(std::memory_order_acquire);
    if (stopping_.load(std::memory_order_relaxed)) return;
    workOn();
    if (busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) busy_.notify_one();
  }
}

// The job is called through a plain function and its context, so that a round allocates nothing.
template <class Job>
void VecEnv::runAll(Job& job) {
  job_ = [](void* context, std::size_t i) { (*static_cast<Job*>(context))(i); };
  jobContext_ = &job;
  runRound();
}

void VecEnv::runRound() {
  next_.store(0, std::memory_order_relaxed);
  failed_.store(false, std::memory_order_relaxed);
  failure_ = nullptr;
  busy_.store(static_cast<int>(workers_.size()), std::memory_order_relaxed);
  round_.fetch_add(1, std::memory_order_release);
  round_.notify_all();
  workOn();
  for (int b = busy_.load(std::memory_order_acquire); b != 0; b = busy_.load(std::memory_order_acquire))
    busy_.wait(b, std::memory_order_acquire);
  job_ = nullptr;
  if (failed_.load(std::memory_order_relaxed)) std::rethrow_exception(failure_);
}

void VecEnv::checkBatch(const Batch& out) const {
  const std::size_t n = envs_.size();
  if (out.obs.size() != n * observationBytes(options_.obsType) || out.rewards.size() != n ||
      out.terminated.size() != n || out.truncated.size() != n || out.infos.size() != n * kInfoFields)
    throw std::invalid_argument("the batch's arrays do not have one row for each environment");
}

void VecEnv::writeRow(std::size_t i, const StepResult& r, const Batch& out) {
  const Environment& e = *envs_[i];
  const std::size_t bytes = observationBytes(options_.obsType);
  e.observe(out.obs.subspan(i * bytes, bytes));
  out.rewards[i] = r.reward;
  out.terminated[i] = r.terminated ? 1 : 0;
  out.truncated[i] = r.truncated ? 1 : 0;
  const Info info = e.info();
  const std::array<std::int32_t, kInfoFields> values{
      info.lives, info.level, info.score, info.countdown, info.homesFilled, info.frogRow, info.frogColumn};
  std::copy(values.begin(), values.end(), out.infos.begin() + static_cast<std::ptrdiff_t>(i * kInfoFields));
}

void VecEnv::reset(const Batch& out, std::span<const std::optional<std::uint64_t>> seeds,
                   std::span<const std::uint8_t> mask) {
  const OneCallAtATime guard(inCall_);
  checkBatch(out);
  if (!seeds.empty() && seeds.size() != envs_.size())
    throw std::invalid_argument("seeds must give one seed for each environment");
  if (!mask.empty() && mask.size() != envs_.size())
    throw std::invalid_argument("the reset mask must have one value for each environment");
  if (!seeded_ && !mask.empty() && std::count(mask.begin(), mask.end(), 0) != 0)
    throw std::logic_error("the pool's first reset resets every environment");
  const bool first = !seeded_;
  auto job = [&](std::size_t i) {
    if (!mask.empty() && mask[i] == 0) return;
    Environment& e = *envs_[i];
    if (!seeds.empty() && seeds[i])
      e.reset(*seeds[i]);
    else if (first)
      e.reset(firstSeeds_[i]);
    else
      e.reset();
    writeRow(i, StepResult{}, out);
  };
  runAll(job);
  seeded_ = true;
}

void VecEnv::step(std::span<const std::int32_t> actions, const Batch& out) {
  const OneCallAtATime guard(inCall_);
  checkBatch(out);
  if (actions.size() != envs_.size()) throw std::invalid_argument("actions must give one action for each environment");
  for (std::size_t i = 0; i < actions.size(); ++i)
    if (actions[i] < 0 || actions[i] >= kActionCount)
      throw std::invalid_argument("the actions must be 0-4: environment " + std::to_string(i) + " was given " +
                                  std::to_string(actions[i]));
  if (!seeded_) throw std::logic_error("the pool has not been reset");
  auto job = [&](std::size_t i) {
    Environment& e = *envs_[i];
    StepResult r;
    if (e.over())
      e.reset();
    else
      r = e.step(static_cast<Action>(actions[i]));
    writeRow(i, r, out);
  };
  runAll(job);
}

}  // namespace leaper::env
