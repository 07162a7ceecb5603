// The score board's speed on the loopback address, on each of its storages (SQLite in a scratch folder, and a
// private PostgreSQL server on a Unix socket in one, where Debian's postgresql is installed): verified submissions
// a second with many clients sending at once (runs of one to three games, each run new to the board, so each is
// replayed and stored), and the answer times at a steady 1,000 submissions a second (measured from when each was
// due, so a late answer counts whole). The board is the real one: HTTP server, replay workers and storage.
//
// Then the program itself under a load of 10,000 submissions, killed with SIGKILL halfway and started again on
// the same storage while the clients go on (each sends its run again until it is answered): the counters say how
// many runs were acknowledged (201, or 200 for one stored already) and how many of those the board lacks at the
// end (lost, which must be 0).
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

#include "board/board_process.hpp"
#include "board/board_service.hpp"
#include "board/http_server.hpp"
#include "board/recorded_run.hpp"
#include "board/storage_backends.hpp"

namespace {

using namespace leaper::board;
namespace support = leaper::board::testing;
using Clock = std::chrono::steady_clock;

enum class Backend { Sqlite, Postgres };

// A place of its own for a board's data on the backend; null (the benchmark is skipped) when it cannot run here.
// SQLite's is in a scratch folder, removed with the place.
struct Place {
  explicit Place(Backend backend) {
    if (backend == Backend::Postgres) {
      if (!support::postgresPrograms().empty()) place = std::make_unique<support::PostgresPlace>();
      return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "leaper-board-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = pattern;
    place = std::make_unique<support::SqlitePlace>(folder);
  }
  ~Place() {
    place.reset();
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;
  std::filesystem::path folder;
  std::unique_ptr<support::StoragePlace> place;
};

// Runs of one, two and three games on 210 clocks; each clock's hundredths (.01-.49, the same game) make 49
// recordings that differ in their bytes, so each of the 10,290 is a new run. Made once for all the benchmarks.
const std::vector<std::string>& runs() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> made;
    for (int k = 0; k < 210; ++k) {
      const int games = k % 3 + 1;
      std::string script;
      for (int g = 0; g < games; ++g) script += support::gameScript(1, "", g * 71000, g + 1 < games);
      const std::string base = support::recordRun(script, leaper::machine::TimeOfDay{0, k / 60, k % 60, 0}).recording;
      const auto at = base.find("\nclock ") + 16;
      for (int h = 1; h < 50; ++h) {
        std::string run = base;
        run[at] = static_cast<char>('0' + h / 10);
        run[at + 1] = static_cast<char>('0' + h % 10);
        made.push_back(std::move(run));
      }
    }
    return made;
  }();
  return all;
}

// A board in this process on the backend, made once for the benchmarks that share it.
struct Board {
  explicit Board(Backend backend) : place(backend) {
    if (!place.place) return;
    storage = place.place->open();
    const std::size_t workers = std::max(2U, std::thread::hardware_concurrency());
    replays = std::make_unique<ReplayPool>(workers, 64 * workers, ReplayLimits{});
    service = std::make_unique<BoardService>(*storage, *replays);
    HttpLimits limits;
    limits.requestsPerSecond = 0;
    limits.connectionsPerAddress = 1024;
    server = std::make_unique<HttpServer>(*service, limits);
    port = server->bind("127.0.0.1", 0);
    server->start();
  }
  ~Board() {
    server.reset();
    service.reset();
    replays.reset();
    storage.reset();
  }
  const std::string& nextRun() { return runs()[next++ % runs().size()]; }

  Place place;
  std::unique_ptr<Storage> storage;
  std::unique_ptr<ReplayPool> replays;
  std::unique_ptr<BoardService> service;
  std::unique_ptr<HttpServer> server;
  int port = 0;
  std::atomic<std::size_t> next{0};
};

Board& board(Backend backend) {
  static Board sqlite(Backend::Sqlite);
  if (backend == Backend::Sqlite) return sqlite;
  static Board postgres(Backend::Postgres);
  return postgres;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

constexpr const char* kNoPostgres = "no PostgreSQL server here: apt-get install postgresql";

// A measurement made once, in real time.
void once(benchmark::internal::Benchmark* b) { b->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond); }

// As many clients as the benchmark has threads, each on a connection of its own, sending runs back to back.
void BM_BoardSubmissions(benchmark::State& state, Backend backend) {
  Board& b = board(backend);
  if (!b.server) {
    state.SkipWithError(kNoPostgres);
    return;
  }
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
BENCHMARK_CAPTURE(BM_BoardSubmissions, sqlite, Backend::Sqlite)->Threads(16)->Iterations(200)->UseRealTime();
BENCHMARK_CAPTURE(BM_BoardSubmissions, postgres, Backend::Postgres)->Threads(16)->Iterations(200)->UseRealTime();

// 1,000 submissions a second for two seconds, from 16 senders each keeping its own schedule.
void BM_BoardAtAThousandASecond(benchmark::State& state, Backend backend) {
  Board& b = board(backend);
  if (!b.server) {
    state.SkipWithError(kNoPostgres);
    return;
  }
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
BENCHMARK_CAPTURE(BM_BoardAtAThousandASecond, sqlite, Backend::Sqlite)->Apply(once);
BENCHMARK_CAPTURE(BM_BoardAtAThousandASecond, postgres, Backend::Postgres)->Apply(once);

// 10,000 submissions from 16 clients to the program, killed with SIGKILL once 5,000 were acknowledged and started
// again on the same storage. A client whose request found no board sends the same run again (its answer may have
// been lost with the board, whether or not the run was stored) until one answers. Bounded: two minutes at most.
void BM_BoardKilledDuringLoad(benchmark::State& state, Backend backend) {
  constexpr std::size_t kSubmissions = 10000;
  constexpr std::size_t kKillAt = kSubmissions / 2;
  constexpr int kClients = 16;
  const std::vector<std::string> sent(runs().begin(), runs().begin() + kSubmissions);
  for (auto _ : state) {
    Place place(backend);
    if (!place.place) {
      state.SkipWithError(kNoPostgres);
      return;
    }
    auto arguments = place.place->boardArguments();
    arguments.insert(arguments.end(), {"--rate", "0", "--connections", "64"});
    const auto deadline = Clock::now() + std::chrono::minutes(2);

    std::atomic<int> port{0};  // 0 while no board serves
    std::atomic<std::size_t> next{0}, acknowledged{0}, refused{0}, resent{0};
    std::vector<std::string> ids(kSubmissions);  // the id each run was acknowledged with
    auto board = std::make_unique<support::BoardProcess>(arguments);
    port = board->port();
    const auto start = Clock::now();

    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
      clients.emplace_back([&] {
        std::unique_ptr<httplib::Client> client;
        int connected = 0;
        for (std::size_t i; (i = next++) < kSubmissions;) {
          while (Clock::now() < deadline) {
            const int now = port.load();
            if (now == 0) {
              std::this_thread::sleep_for(std::chrono::milliseconds(5));
              continue;
            }
            if (now != connected) {
              client = std::make_unique<httplib::Client>("127.0.0.1", now);
              client->set_keep_alive(true);
              client->set_tcp_nodelay(true);
              client->set_read_timeout(10, 0);
              connected = now;
            }
            const auto res = client->Post("/runs", sent[i], "text/plain");
            if (res && (res->status == 201 || res->status == 200)) {
              ids[i] = res->body.substr(7, 32);
              ++acknowledged;
              break;
            }
            if (res && res->status != 503) {
              ++refused;
              break;
            }
            ++resent;  // no board, or a busy one: the same run again
            std::this_thread::sleep_for(std::chrono::milliseconds(res ? 2 : 5));
          }
        }
      });

    while (acknowledged.load() < kKillAt && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::size_t beforeKill = acknowledged.load();
    port = 0;
    board->stop(SIGKILL);
    const auto killed = Clock::now();
    board = std::make_unique<support::BoardProcess>(arguments);
    const double restartMs = std::chrono::duration<double, std::milli>(Clock::now() - killed).count();
    port = board->port();
    for (auto& t : clients) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    // Every run acknowledged, before the kill or after, is on the board that started again.
    std::size_t lost = 0;
    httplib::Client check("127.0.0.1", board->port());
    check.set_keep_alive(true);
    for (const auto& id : ids)
      if (!id.empty()) {
        const auto res = check.Get(("/runs/" + id).c_str());
        if (!res || res->status != 200) ++lost;
      }
    board->stop(SIGTERM);

    state.counters["acknowledged"] = static_cast<double>(acknowledged.load());
    state.counters["before_kill"] = static_cast<double>(beforeKill);
    state.counters["lost"] = static_cast<double>(lost);
    state.counters["refused"] = static_cast<double>(refused.load());
    state.counters["resent"] = static_cast<double>(resent.load());
    state.counters["restart_ms"] = restartMs;
    state.counters["per_s"] = static_cast<double>(acknowledged.load()) / seconds;
  }
}
BENCHMARK_CAPTURE(BM_BoardKilledDuringLoad, sqlite, Backend::Sqlite)->Apply(once);
BENCHMARK_CAPTURE(BM_BoardKilledDuringLoad, postgres, Backend::Postgres)->Apply(once);

}  // namespace
