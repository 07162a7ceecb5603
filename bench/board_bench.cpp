// The score board's speed on the loopback address: verified submissions a second with many clients sending at
// once (runs of one to three games, each run new to the board, so each is replayed and stored), and the answer
// times at a steady 1,000 submissions a second (measured from when each was due, so a late answer counts whole).
// The board is the real one: HTTP server, replay workers and SQLite in a scratch folder removed at the end.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/board_service.hpp"
#include "board/http_server.hpp"
#include "board/recorded_run.hpp"
#include "board/sqlite_storage.hpp"

namespace {

using namespace leaper::board;
using Clock = std::chrono::steady_clock;

// The board and the runs it is sent, made once for all the benchmarks.
struct Board {
  Board() {
    std::string pattern = (std::filesystem::temp_directory_path() / "leaper-board-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = pattern;
    storage = std::make_unique<SqliteStorage>(folder / "board.sqlite");
    const std::size_t workers = std::max(2U, std::thread::hardware_concurrency());
    replays = std::make_unique<ReplayPool>(workers, 64 * workers, ReplayLimits{});
    service = std::make_unique<BoardService>(*storage, *replays);
    HttpLimits limits;
    limits.requestsPerSecond = 0;
    limits.connectionsPerAddress = 1024;
    server = std::make_unique<HttpServer>(*service, limits);
    port = server->bind("127.0.0.1", 0);
    server->start();
    // Runs of one, two and three games on 150 clocks; each clock's hundredths (.01-.49, the same game) make 49
    // recordings that differ in their bytes, so every one is a new run.
    for (int k = 0; k < 150; ++k) {
      const int games = k % 3 + 1;
      std::string script;
      for (int g = 0; g < games; ++g) script += leaper::board::testing::gameScript(1, "", g * 71000, g + 1 < games);
      const std::string base =
          leaper::board::testing::recordRun(script, leaper::machine::TimeOfDay{0, k / 60, k % 60, 0}).recording;
      const auto at = base.find("\nclock ") + 16;
      for (int h = 1; h < 50; ++h) {
        std::string run = base;
        run[at] = static_cast<char>('0' + h / 10);
        run[at + 1] = static_cast<char>('0' + h % 10);
        runs.push_back(std::move(run));
      }
    }
  }
  ~Board() {
    server.reset();
    service.reset();
    replays.reset();
    storage.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  const std::string& nextRun() { return runs[next++ % runs.size()]; }

  std::filesystem::path folder;
  std::unique_ptr<SqliteStorage> storage;
  std::unique_ptr<ReplayPool> replays;
  std::unique_ptr<BoardService> service;
  std::unique_ptr<HttpServer> server;
  int port = 0;
  std::vector<std::string> runs;
  std::atomic<std::size_t> next{0};
};

Board& board() {
  static Board b;
  return b;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

// As many clients as the benchmark has threads, each on a connection of its own, sending runs back to back.
void BM_BoardSubmissions(benchmark::State& state) {
  Board& b = board();
  httplib::Client client("127.0.0.1", b.port);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  std::vector<double> ms;
  long long refused = 0, failed = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const auto res = client.Post("/runs", b.nextRun(), "text/plain");
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    // No answer at all: the connection was closed under the request (the board closes one after 100 requests).
    if (!res) ++failed;
    else if (res->status != 201 && res->status != 200) ++refused;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["p99_ms"] = benchmark::Counter(percentile(ms, 0.99), benchmark::Counter::kAvgThreads);
  state.counters["refused"] = benchmark::Counter(static_cast<double>(refused));
  state.counters["failed"] = benchmark::Counter(static_cast<double>(failed));
}
BENCHMARK(BM_BoardSubmissions)->Threads(16)->Iterations(200)->UseRealTime();

// 1,000 submissions a second for two seconds, from 16 senders each keeping its own schedule.
void BM_BoardAtAThousandASecond(benchmark::State& state) {
  Board& b = board();
  constexpr int kSenders = 16;
  constexpr int kEach = 125;  // 16 * 125 = 2,000 in 2 s
  const auto interval = std::chrono::microseconds(1000 * kSenders);
  for (auto _ : state) {
    std::mutex lock;
    std::vector<double> ms;
    std::atomic<int> refused{0};
    const auto t0 = Clock::now() + std::chrono::milliseconds(50);
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s)
      senders.emplace_back([&, s] {
        httplib::Client client("127.0.0.1", b.port);
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);
        std::vector<double> mine;
        for (int i = 0; i < kEach; ++i) {
          const auto due = t0 + std::chrono::microseconds(1000 * s) + i * interval;
          std::this_thread::sleep_until(due);
          const auto res = client.Post("/runs", b.nextRun(), "text/plain");
          mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - due).count());
          if (!res || (res->status != 201 && res->status != 200)) ++refused;
        }
        const std::lock_guard guard(lock);
        ms.insert(ms.end(), mine.begin(), mine.end());
      });
    for (auto& t : senders) t.join();
    state.counters["p50_ms"] = percentile(ms, 0.50);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["refused"] = refused.load();
    state.SetItemsProcessed(static_cast<long long>(ms.size()));
  }
}
BENCHMARK(BM_BoardAtAThousandASecond)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
