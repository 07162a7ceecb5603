// The learning environment's speed: one environment's steps (a step is one game tick) with each observation,
// a snapshot and its restore, the pool's steps on 1 ... all cores with its scaling (its rate over that of as
// many separate one-thread pools, each on its own thread, measured right after in the same run), and the
// asynchronous mode's batches. Also counts the allocations of a step.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <random>
#include <thread>
#include <vector>

#include "env/environment.hpp"
#include "env/reset_cache.hpp"
#include "env/vec_env.hpp"

namespace {

// Every allocation of the program, counted so that a step's can be shown; the benchmark's own only counter.
std::atomic<long long> allocations{0};

}  // namespace

void* operator new(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc{};
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace leaper::env;

// Random actions, with the episode reset at its end, as an agent would step it.
std::vector<Action> actions(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<Action> a(n);
  for (auto& x : a) x = static_cast<Action>(random() % kActionCount);
  return a;
}

void stepAndObserve(Environment& e, Action a, std::vector<std::uint8_t>& obs) {
  if (e.over()) e.reset();
  e.step(a);
  e.observe(obs);
}

void EnvStep(benchmark::State& state) {
  EnvOptions o;
  o.obsType = static_cast<ObsType>(state.range(0));
  Environment e(o);
  e.reset(1);
  std::vector<std::uint8_t> obs(observationBytes(o.obsType));
  const auto a = actions(1 << 16, 2);
  std::size_t k = 0;
  long long steps = 0, resets = 0;
  for (auto _ : state) {
    if (e.over()) ++resets;
    stepAndObserve(e, a[k++ & 0xFFFF], obs);
    ++steps;
  }
  state.SetItemsProcessed(steps);
  state.counters["resets"] = static_cast<double>(resets);
}
BENCHMARK(EnvStep)->ArgName("obs")->Arg(static_cast<int>(ObsType::State))->Arg(static_cast<int>(ObsType::Screen))
    ->Arg(static_cast<int>(ObsType::Rgb));

// Steps only within one episode, for the allocation count of the steady state.
void EnvStepSteadyState(benchmark::State& state) {
  EnvOptions o;
  o.obsType = ObsType::State;
  o.repeatActionProbability = 0.0;
  Environment e(o);
  std::vector<std::uint8_t> obs(observationBytes(o.obsType));
  long long steps = 0, allocs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (e.started() && !e.over()) {
      const long long before = allocations.load();
      e.step(Action::Noop);  // the frog waits on the start strip: the longest episode
      allocs += allocations.load() - before;
      ++steps;
    } else {
      e.reset(static_cast<std::uint64_t>(steps));
    }
    state.ResumeTiming();
  }
  state.counters["allocs_per_step"] = steps != 0 ? static_cast<double>(allocs) / static_cast<double>(steps) : 0.0;
}
BENCHMARK(EnvStepSteadyState)->Iterations(20000);

void EnvCloneRestore(benchmark::State& state) {
  Environment e;
  e.reset(1);
  for (int k = 0; k < 10; ++k) e.step(Action::Up);
  for (auto _ : state) {
    const Snapshot s = e.cloneState();
    e.restoreState(s);
    benchmark::DoNotOptimize(&s);
  }
  state.counters["snapshot_bytes"] = static_cast<double>(sizeof(Snapshot));
}
BENCHMARK(EnvCloneRestore);

// A reset to a game not met before (the environment's kept set-ups forgotten each time), and to one met before.
void EnvResetNewGame(benchmark::State& state) {
  Environment e;
  std::uint64_t seed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    e.shareResetCache(std::make_shared<ResetCache>(e.options().skill, e.options().speed));
    state.ResumeTiming();
    e.reset(seed++);
  }
}
BENCHMARK(EnvResetNewGame);

void EnvResetMetBefore(benchmark::State& state) {
  Environment e;
  e.reset(7);
  for (auto _ : state) e.reset(7);
}
BENCHMARK(EnvResetMetBefore);

// The heap that environments hold once they have played a while: a hundred of them, each after a reset and
// a thousand steps (their tone timelines grown as far as they grow).
void EnvMemory(benchmark::State& state) {
  constexpr int kEnvs = 100;
  double perEnv = 0.0;
  for (auto _ : state) {
    const auto before = mallinfo2().uordblks;
    std::vector<std::unique_ptr<Environment>> envs;
    for (int i = 0; i < kEnvs; ++i) {
      envs.push_back(std::make_unique<Environment>());
      envs.back()->reset(static_cast<std::uint64_t>(i));
      for (int k = 0; k < 1000; ++k) {
        if (envs.back()->over()) envs.back()->reset();
        envs.back()->step(static_cast<Action>(k % kActionCount));
      }
    }
    perEnv = static_cast<double>(mallinfo2().uordblks - before) / kEnvs;
  }
  state.counters["heap_bytes_per_env"] = perEnv;
  state.counters["object_bytes"] = static_cast<double>(sizeof(Environment));
}
BENCHMARK(EnvMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// A pool's rows, allocated once.
struct PoolRows {
  PoolRows(std::size_t n, ObsType type)
      : obs(n * observationBytes(type)), terminated(n), truncated(n), rewards(n), infos(n * kInfoFields) {}
  Batch batch() { return Batch{obs, rewards, terminated, truncated, infos}; }
  std::vector<std::uint8_t> obs, terminated, truncated;
  std::vector<float> rewards;
  std::vector<std::int32_t> infos;
};

std::vector<std::vector<std::int32_t>> randomRounds(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::vector<std::int32_t>> rounds(64, std::vector<std::int32_t>(n));
  for (auto& r : rounds)
    for (auto& a : r) a = static_cast<std::int32_t>(random() % kActionCount);
  return rounds;
}

std::vector<std::uint64_t> seedsFor(std::size_t n, std::uint64_t offset) {
  std::vector<std::uint64_t> seeds(n);
  for (std::size_t i = 0; i < n; ++i) seeds[i] = offset + i;
  return seeds;
}

// What the same threads make as separate one-thread pools, each stepping its own environments on its own thread
// for the same time: the pool's rate over this is its scaling against independent processes of one thread.
double separatePoolsRate(ObsType type, int threads, int envsPerThread, std::chrono::milliseconds time) {
  EnvOptions o;
  o.obsType = type;
  std::atomic<long long> steps{0};
  std::atomic<bool> go{false};
  std::vector<std::jthread> runners;
  for (int t = 0; t < threads; ++t)
    runners.emplace_back([&, t] {
      const auto n = static_cast<std::size_t>(envsPerThread);
      VecEnv pool(envsPerThread, 1, seedsFor(n, 1000 * static_cast<std::uint64_t>(t)), o);
      PoolRows rows(n, type);
      pool.reset(rows.batch());
      const auto rounds = randomRounds(n, static_cast<unsigned>(t));
      while (!go.load()) std::this_thread::yield();
      const auto until = std::chrono::steady_clock::now() + time;
      long long mine = 0;
      for (std::size_t k = 0; std::chrono::steady_clock::now() < until; ++k) {
        pool.step(rounds[k % rounds.size()], rows.batch());
        mine += envsPerThread;
      }
      steps += mine;
    });
  const auto start = std::chrono::steady_clock::now();
  go = true;
  runners.clear();
  return static_cast<double>(steps) / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void PoolStep(benchmark::State& state) {
  const auto type = static_cast<ObsType>(state.range(0));
  const int threads = static_cast<int>(state.range(1));
  const int perThread = static_cast<int>(state.range(2));
  const int envs = perThread * threads;
  EnvOptions o;
  o.obsType = type;
  const auto n = static_cast<std::size_t>(envs);
  VecEnv pool(envs, threads, seedsFor(n, 0), o);
  PoolRows rows(n, type);
  const Batch batch = rows.batch();
  pool.reset(batch);
  const auto rounds = randomRounds(n, 3);
  std::size_t k = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) pool.step(rounds[k++ % rounds.size()], batch);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double steps = static_cast<double>(state.iterations()) * envs;
  state.SetItemsProcessed(static_cast<long long>(steps));
  const double separate = separatePoolsRate(type, threads, perThread, std::chrono::milliseconds(1000));
  state.counters["envs"] = envs;
  state.counters["separate_pools_steps_per_s"] = separate;
  // The pool's rate over that of as many separate one-thread pools, measured right after: 1 is perfect scaling.
  state.counters["scaling"] = steps / seconds / separate;
}

void poolArgs(benchmark::internal::Benchmark* b) {
  const int cores = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
  for (const ObsType type : {ObsType::State, ObsType::Screen})
    for (int t = 1; t <= cores; t *= 2) b->Args({static_cast<int>(type), t, 64});
  for (const ObsType type : {ObsType::State, ObsType::Screen})
    for (const int perThread : {4, 64}) b->Args({static_cast<int>(type), cores, perThread});
}
BENCHMARK(PoolStep)->ArgNames({"obs", "threads", "envs_per_thread"})->Apply(poolArgs)->UseRealTime()->MinTime(1.0);

// The asynchronous mode: batches of a quarter of the environments received and sent again, as EnvPool's
// asynchronous loop runs.
void PoolSendRecv(benchmark::State& state) {
  const auto type = static_cast<ObsType>(state.range(0));
  const int threads = static_cast<int>(state.range(1));
  const int envs = static_cast<int>(state.range(2)) * threads;
  const auto n = static_cast<std::size_t>(envs);
  const std::size_t batchRows = std::max<std::size_t>(1, n / 4);
  EnvOptions o;
  o.obsType = type;
  VecEnv pool(envs, threads, seedsFor(n, 0), o);
  const auto rounds = randomRounds(batchRows, 5);
  pool.asyncReset(batchRows);
  std::size_t k = 0;
  for (auto _ : state) {
    const VecEnv::Received got = pool.recv();
    benchmark::DoNotOptimize(got.rows.obs.data());
    pool.send(rounds[k++ % rounds.size()], got.envIds);
  }
  state.SetItemsProcessed(static_cast<long long>(state.iterations() * batchRows));
  state.counters["envs"] = envs;
  state.counters["batch"] = static_cast<double>(batchRows);
}
BENCHMARK(PoolSendRecv)->ArgNames({"obs", "threads", "envs_per_thread"})->Apply([](benchmark::internal::Benchmark* b) {
  const int cores = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
  for (const ObsType type : {ObsType::State, ObsType::Screen})
    for (const int perThread : {4, 64}) b->Args({static_cast<int>(type), cores, perThread});
})->UseRealTime()->MinTime(1.0);

}  // namespace
