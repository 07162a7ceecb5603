// The pool's threads: the calling thread and the workers. In a round the caller publishes a job with a number
// and works on its own block; each worker works on its own block, then takes what is left of the others' (the
// round's number in each block's cursor, so that a worker late for a round takes nothing of the next). Between
// rounds a worker spins a while before it sleeps, so that a round following soon after the last wakes nobody.
#include "env/vec_env.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>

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

// How long a thread spins for a change before it sleeps: longer than the gap between two calls of an agent's
// loop, short enough not to take the core from other work for long.
constexpr auto kSpinFor = std::chrono::microseconds(500);

void pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// Spins until `done()` or kSpinFor has passed; whether it is done.
template <class Done>
bool spinUntil(Done done) {
  const auto until = std::chrono::steady_clock::now() + kSpinFor;
  for (;;) {
    for (int k = 0; k < 64; ++k) {
      if (done()) return true;
      pause();
    }
    if (std::chrono::steady_clock::now() >= until) return done();
  }
}

constexpr std::uint32_t roundOf(std::uint64_t cursor) { return static_cast<std::uint32_t>(cursor >> 32); }
constexpr std::uint32_t indexOf(std::uint64_t cursor) { return static_cast<std::uint32_t>(cursor); }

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
  const auto n = static_cast<std::size_t>(numEnvs);
  envs_.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    envs_.push_back(std::make_unique<Environment>(options_));
    if (i != 0) envs_[i]->shareResetCache(envs_[0]->resetCache());
  }
  blocks_ = std::vector<Block>(static_cast<std::size_t>(numThreads));
  for (std::size_t t = 0; t < blocks_.size(); ++t) {
    blocks_[t].first = static_cast<std::uint32_t>(n * t / blocks_.size());
    blocks_[t].end = static_cast<std::uint32_t>(n * (t + 1) / blocks_.size());
    blocks_[t].cursor.store(blocks_[t].end, std::memory_order_relaxed);  // round 0: nothing to take
  }
  orders_.resize(n);
  sent_ = std::make_unique<std::atomic<std::int32_t>[]>(n);
  outstandingEnv_.resize(n);
  workers_.reserve(blocks_.size() - 1);
  for (std::size_t t = 1; t < blocks_.size(); ++t) workers_.emplace_back([this, t] { workerLoop(t); });
}

VecEnv::~VecEnv() {
  stopping_.store(true, std::memory_order_seq_cst);
  signal_.fetch_add(1, std::memory_order_seq_cst);
  signal_.notify_all();
  workers_.clear();
}

void VecEnv::waitChange(const std::atomic<std::uint64_t>& value, std::uint64_t seen, std::atomic<int>& sleepers) {
  if (spinUntil([&] { return value.load(std::memory_order_acquire) != seen; })) return;
  sleepers.fetch_add(1, std::memory_order_seq_cst);
  while (value.load(std::memory_order_seq_cst) == seen) value.wait(seen, std::memory_order_seq_cst);
  sleepers.fetch_sub(1, std::memory_order_seq_cst);
}

void VecEnv::fail(std::exception_ptr error) {
  const std::lock_guard lock(failureMutex_);
  if (!failure_) failure_ = std::move(error);
  failed_.store(true, std::memory_order_release);
}

void VecEnv::throwFailure() {
  if (!failed_.load(std::memory_order_acquire)) return;
  std::exception_ptr error;
  {
    const std::lock_guard lock(failureMutex_);
    error = std::exchange(failure_, nullptr);
    failed_.store(false, std::memory_order_relaxed);
  }
  if (error) std::rethrow_exception(error);
}

std::size_t VecEnv::workRound(std::size_t self, std::uint32_t round) {
  std::size_t done = 0;
  const auto takeFrom = [&](Block& b) {
    std::uint64_t c = b.cursor.load(std::memory_order_acquire);
    while (roundOf(c) == round && indexOf(c) < b.end) {
      if (!b.cursor.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel, std::memory_order_acquire)) continue;
      try {
        job_(jobContext_, indexOf(c));
      } catch (...) {
        fail(std::current_exception());
      }
      ++done;
      c = b.cursor.load(std::memory_order_acquire);
    }
  };
  const std::size_t t = blocks_.size();
  for (std::size_t k = 0; k < t; ++k) takeFrom(blocks_[(self + k) % t]);
  return done;
}

void VecEnv::workerLoop(std::size_t self) {
  std::uint64_t seen = 0;
  for (;;) {
    waitChange(signal_, seen, workersAsleep_);
    seen = signal_.load(std::memory_order_acquire);
    if (stopping_.load(std::memory_order_acquire)) return;
    const std::uint32_t round = roundOf(blocks_[self].cursor.load(std::memory_order_acquire));
    if (const std::size_t done = workRound(self, round); done != 0) {
      if (remaining_.fetch_sub(done, std::memory_order_seq_cst) == done &&
          callerAsleep_.load(std::memory_order_seq_cst) != 0)
        remaining_.notify_all();
    }
    workOrders();
  }
}

// The job is called through a plain function and its context, so that a round allocates nothing. The blocks'
// cursors carry the round's number, and are written after the job, so a worker that takes an environment finds
// the job it belongs to.
template <class Job>
void VecEnv::runAll(Job& job) {
  job_ = [](void* context, std::size_t i) { (*static_cast<Job*>(context))(i); };
  jobContext_ = &job;
  const std::uint32_t round = roundOf(blocks_[0].cursor.load(std::memory_order_relaxed)) + 1;
  remaining_.store(envs_.size(), std::memory_order_relaxed);
  for (Block& b : blocks_) b.cursor.store((std::uint64_t{round} << 32) | b.first, std::memory_order_release);
  signal_.fetch_add(1, std::memory_order_seq_cst);
  if (workersAsleep_.load(std::memory_order_seq_cst) != 0) signal_.notify_all();
  if (const std::size_t done = workRound(0, round); done != 0) remaining_.fetch_sub(done, std::memory_order_seq_cst);
  if (!spinUntil([&] { return remaining_.load(std::memory_order_acquire) == 0; })) {
    callerAsleep_.fetch_add(1, std::memory_order_seq_cst);
    for (std::uint64_t r = remaining_.load(std::memory_order_seq_cst); r != 0; r = remaining_.load(std::memory_order_seq_cst))
      remaining_.wait(r, std::memory_order_seq_cst);
    callerAsleep_.fetch_sub(1, std::memory_order_seq_cst);
  }
  throwFailure();
}

void VecEnv::checkBatch(const Batch& out, std::size_t n) const {
  if (out.obs.size() != n * observationBytes(options_.obsType) || out.rewards.size() != n ||
      out.terminated.size() != n || out.truncated.size() != n || out.infos.size() != n * kInfoFields)
    throw std::invalid_argument("the batch's arrays do not have one row for each environment");
}

void VecEnv::checkNoneOutstanding() const {
  if (outstanding_ != 0)
    throw std::logic_error("results sent for are outstanding: receive them before a reset or a step of the whole pool");
}

void VecEnv::writeRow(const Environment& e, std::size_t i, const StepResult& r, const Batch& out) const {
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
  checkNoneOutstanding();
  checkBatch(out, envs_.size());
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
    writeRow(e, i, StepResult{}, out);
  };
  runAll(job);
  seeded_ = true;
}

void VecEnv::step(std::span<const std::int32_t> actions, const Batch& out) {
  const OneCallAtATime guard(inCall_);
  checkNoneOutstanding();
  checkBatch(out, envs_.size());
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
    writeRow(e, i, r, out);
  };
  runAll(job);
}

// The asynchronous mode's queues hold each environment at most once (an environment is sent again only once its
// result has been received), so rings of one slot an environment never overwrite an entry still to be read.

void VecEnv::asyncReset(std::size_t batchSize) {
  const OneCallAtATime guard(inCall_);
  checkNoneOutstanding();
  const std::size_t n = envs_.size();
  if (batchSize < 1 || batchSize > n)
    throw std::invalid_argument("the batch size must be 1-" + std::to_string(n) + ", not " + std::to_string(batchSize));
  if (batchSize_ != 0 && batchSize != batchSize_)
    throw std::invalid_argument("the batch size is fixed at " + std::to_string(batchSize_) +
                                " by the pool's first asynchronous reset");
  if (batchSize_ == 0) {
    // Rows for a whole number of batches, so that a batch never wraps round the ring; made once, so that the
    // rows recv returns stay where they are.
    batchSize_ = batchSize;
    ringRows_ = (n + batchSize - 1) / batchSize * batchSize;
    done_.assign(ringRows_, 0);
    doneReady_ = std::make_unique<std::atomic<std::uint64_t>[]>(ringRows_);
    rowObs_.assign(ringRows_ * observationBytes(options_.obsType), 0);
    rowRewards_.assign(ringRows_, 0.0F);
    rowTerminated_.assign(ringRows_, 0);
    rowTruncated_.assign(ringRows_, 0);
    rowInfos_.assign(ringRows_ * kInfoFields, 0);
  }
  std::uint64_t tail = sentTail_.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < n; ++i, ++tail) {
    orders_[i] = Order{0, true};
    outstandingEnv_[i] = 1;
    sent_[tail % n].store(static_cast<std::int32_t>(i), std::memory_order_relaxed);
  }
  outstanding_ = static_cast<int>(n);
  seeded_ = true;
  sentTail_.store(tail, std::memory_order_release);
  signal_.fetch_add(1, std::memory_order_seq_cst);
  if (workersAsleep_.load(std::memory_order_seq_cst) != 0) signal_.notify_all();
  if (workers_.empty()) workOrders();  // alone, the calling thread does the work
}

void VecEnv::send(std::span<const std::int32_t> actions, std::span<const std::int32_t> envIds) {
  const OneCallAtATime guard(inCall_);
  if (batchSize_ == 0) throw std::logic_error("the pool has not been reset for the asynchronous mode (asyncReset)");
  if (actions.size() != envIds.size()) throw std::invalid_argument("send needs one action for each environment named");
  const std::size_t n = envs_.size();
  for (std::size_t k = 0; k < envIds.size(); ++k) {
    const std::int32_t id = envIds[k];
    if (id < 0 || static_cast<std::size_t>(id) >= n)
      throw std::invalid_argument("there is no environment " + std::to_string(id));
    if (outstandingEnv_[static_cast<std::size_t>(id)] != 0)
      throw std::logic_error("environment " + std::to_string(id) + " was sent and its result not yet received");
    if (actions[k] < 0 || actions[k] >= kActionCount)
      throw std::invalid_argument("the actions must be 0-4: environment " + std::to_string(id) + " was given " +
                                  std::to_string(actions[k]));
  }
  // Checked whole before any is sent: a refused call sends nothing (an environment named twice included).
  for (std::size_t k = 0; k < envIds.size(); ++k)
    for (std::size_t j = 0; j < k; ++j)
      if (envIds[j] == envIds[k]) throw std::invalid_argument("environment " + std::to_string(envIds[k]) + " is named twice");
  std::uint64_t tail = sentTail_.load(std::memory_order_relaxed);
  for (std::size_t k = 0; k < envIds.size(); ++k, ++tail) {
    const auto id = static_cast<std::size_t>(envIds[k]);
    orders_[id] = Order{actions[k], false};
    outstandingEnv_[id] = 1;
    sent_[tail % n].store(envIds[k], std::memory_order_relaxed);
  }
  outstanding_ += static_cast<int>(envIds.size());
  sentTail_.store(tail, std::memory_order_release);
  signal_.fetch_add(1, std::memory_order_seq_cst);
  if (workersAsleep_.load(std::memory_order_seq_cst) != 0) signal_.notify_all();
  if (workers_.empty()) workOrders();
}

StepResult VecEnv::runOrder(std::size_t i) {
  Environment& e = *envs_[i];
  const Order order = orders_[i];
  if (order.reset && !e.started())
    e.reset(firstSeeds_[i]);
  else if (order.reset || e.over())
    e.reset();
  else
    return e.step(static_cast<Action>(order.action));
  return StepResult{};
}

// A result takes the ring's next row once its environment has stepped, so results come back in the order they
// are done: an environment that takes long holds up no other's.
void VecEnv::workOrders() {
  const std::size_t n = envs_.size();
  for (;;) {
    std::uint64_t head = sentHead_.load(std::memory_order_acquire);
    if (head >= sentTail_.load(std::memory_order_acquire)) return;
    const std::int32_t id = sent_[head % n].load(std::memory_order_relaxed);
    if (!sentHead_.compare_exchange_weak(head, head + 1, std::memory_order_acq_rel, std::memory_order_acquire)) continue;
    StepResult r;
    try {
      r = runOrder(static_cast<std::size_t>(id));
    } catch (...) {
      fail(std::current_exception());
    }
    const std::uint64_t slot = doneTail_.fetch_add(1, std::memory_order_acq_rel);
    const std::size_t row = slot % ringRows_;
    try {
      writeRow(*envs_[static_cast<std::size_t>(id)], row, r,
               Batch{rowObs_, rowRewards_, rowTerminated_, rowTruncated_, rowInfos_});
    } catch (...) {
      fail(std::current_exception());
    }
    done_[row] = id;
    doneReady_[row].store(slot + 1, std::memory_order_seq_cst);
    if (callerAsleep_.load(std::memory_order_seq_cst) != 0) doneReady_[row].notify_all();
  }
}

VecEnv::Received VecEnv::recv() {
  const OneCallAtATime guard(inCall_);
  if (batchSize_ == 0) throw std::logic_error("the pool has not been reset for the asynchronous mode (asyncReset)");
  if (batchSize_ > static_cast<std::size_t>(outstanding_))
    throw std::logic_error("recv waits for " + std::to_string(batchSize_) + " results but only " +
                           std::to_string(outstanding_) + " are outstanding");
  const std::size_t first = doneHead_ % ringRows_;
  for (std::size_t b = 0; b < batchSize_; ++b) {
    std::atomic<std::uint64_t>& ready = doneReady_[first + b];
    const std::uint64_t want = doneHead_ + b + 1;
    if (!spinUntil([&] { return ready.load(std::memory_order_acquire) == want; })) {
      callerAsleep_.fetch_add(1, std::memory_order_seq_cst);
      for (std::uint64_t v = ready.load(std::memory_order_seq_cst); v != want; v = ready.load(std::memory_order_seq_cst))
        ready.wait(v, std::memory_order_seq_cst);
      callerAsleep_.fetch_sub(1, std::memory_order_seq_cst);
    }
    outstandingEnv_[static_cast<std::size_t>(done_[first + b])] = 0;
  }
  doneHead_ += batchSize_;
  outstanding_ -= static_cast<int>(batchSize_);
  throwFailure();
  const std::size_t bytes = observationBytes(options_.obsType);
  const std::span<std::uint8_t> obs(rowObs_);
  return Received{Batch{obs.subspan(first * bytes, batchSize_ * bytes),
                        std::span<float>(rowRewards_).subspan(first, batchSize_),
                        std::span<std::uint8_t>(rowTerminated_).subspan(first, batchSize_),
                        std::span<std::uint8_t>(rowTruncated_).subspan(first, batchSize_),
                        std::span<std::int32_t>(rowInfos_).subspan(first * kInfoFields, batchSize_ * kInfoFields)},
                  std::span<const std::int32_t>(done_).subspan(first, batchSize_)};
}

}  // namespace leaper::env
