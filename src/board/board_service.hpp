// What the board answers, apart from HTTP: a run sent in, the tables, a stored run, the day's game and the page
// of the tables. The HTTP side (http_server) only routes requests here and sends the answers.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/replay_pool.hpp"
#include "board/storage.hpp"

namespace leaper::board {

struct Answer {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers{};
};

// The identity of a recording: the first 128 bits of its SHA-256, in hexadecimal.
std::string runIdOf(std::string_view recording);
// What makes a game the same game in any run that holds it: the run's game, its place in the run, and everything
// the replay found of it (a recording sent again after a later game holds the same games before it).
std::string gameKeyOf(int seed, int index, const GameResult& game);

// The day's game: the day in UTC (YYYY-MM-DD), the clock that plays it and its seed.
struct DailyGame {
  std::string day;
  std::string clock;  // HH:MM:SS.hh, for --clock
  int seed;
};
DailyGame dailyGame(std::chrono::system_clock::time_point at);

using Query = std::multimap<std::string, std::string>;

class BoardService {
 public:
  using Now = std::function<std::chrono::system_clock::time_point()>;
  BoardService(Storage& storage, ReplayPool& replays, Now now = [] { return std::chrono::system_clock::now(); });

  // POST /runs: the recording in the body, the display name (already taken from the request; may be empty).
  Answer submit(std::string recording, std::string_view displayName);
  // GET /top?skill=N&n=K
  Answer top(const Query& query);
  // GET /daily?skill=N&n=K
  Answer daily(const Query& query);
  // GET /runs/ID: the recording itself.
  Answer recording(std::string_view id);
  // GET /board: the tables as a page.
  Answer tablesPage();

 private:
  Answer runAnswer(int status, const StoredRun& run) const;

  Storage& storage_;
  ReplayPool& replays_;
  Now now_;
};

}  // namespace leaper::board
