// The board's answers.
#include "board/board_service.hpp"

#include <openssl/evp.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>
#include <stdexcept>

#include "board/names.hpp"

namespace leaper::board {
namespace {

// The largest n a query may ask for, which also bounds the length of a JSON table.
constexpr int kMaxTableLength = 100;
constexpr std::string_view kJson = "application/json";

// Two digits a byte, the high half first: 0xA7 becomes "a7". Only lower case is written, and
// isRunId relies on that.
std::string hexOf(const unsigned char* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (std::size_t i = 0; i < count; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 15U];
  }
  return hex;
}

// count is in bytes of the digest, not in characters: 16 keeps 128 bits and gives 32 digits. A
// count beyond the digest's length throws, since hexOf would otherwise read bytes that were never
// written.
std::string sha256Hex(std::string_view bytes, std::size_t count) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1 || length < count)
    throw std::runtime_error("SHA-256 is not available");
  return hexOf(digest, count);
}

// Trailing zeros are dropped: 1.0 becomes "1" and 2.5 stays "2.5". This text is also hashed by
// gameKeyOf, so another format here would give the same games other keys.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

Answer plain(int status, std::string message, std::vector<std::pair<std::string, std::string>> headers = {}) {
  return Answer{status, "text/plain; charset=utf-8", plainText(message) + "\n", std::move(headers)};
}

// The day is taken in UTC, so it does not depend on the server's time zone. Stored runs and
// dailyGame both get their day here, which keeps the two strings comparable.
std::string dayOf(std::chrono::system_clock::time_point at) {
  const std::time_t t = std::chrono::system_clock::to_time_t(at);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
  return text;
}

// When a key is given more than once, the first value in the map counts and the others are
// ignored.
std::optional<std::string> single(const Query& query, const std::string& key) {
  const auto [first, last] = query.equal_range(key);
  if (first == last) return std::nullopt;
  return first->second;
}

// The table a query asks for: skill=N (1-4, default 1) and n=K (1-100, default 10).
std::optional<TableQuery> tableQuery(const Query& query, std::string& fault) {
  TableQuery table;
  if (const auto skill = single(query, "skill")) {
    double value = 0;
    const auto [end, error] = std::from_chars(skill->data(), skill->data() + skill->size(), value);
    // The whole text must be used up: "2x" stops at the x and is refused, while "2.5" is a valid
    // skill. The range is tested as a negated "inside" so that "nan", which from_chars reads and
    // which fails both comparisons, is refused too.
    if (error != std::errc() || end != skill->data() + skill->size() || !(value >= 1 && value <= 4)) {
      fault = "skill is a number from 1 to 4";
      return std::nullopt;
    }
    table.skill = value;
  }
  if (const auto n = single(query, "n")) {
    int value = 0;
    const auto [end, error] = std::from_chars(n->data(), n->data() + n->size(), value);
    // "10.5" stops at the point and is refused; a number too large for int comes back as an error,
    // not as a wrapped value.
    if (error != std::errc() || end != n->data() + n->size() || value < 1 || value > kMaxTableLength) {
      fault = "n is a whole number from 1 to " + std::to_string(kMaxTableLength);
      return std::nullopt;
    }
    table.count = value;
  }
  return table;
}

std::string gameJson(const StoredGame& g) {
  return "{\"game\":" + std::to_string(g.index) + ",\"score\":" + number(g.score) + ",\"skill\":" + number(g.skill) +
         ",\"speed\":" + number(g.speed) + ",\"level\":" + std::to_string(g.level) +
         ",\"length_ms\":" + std::to_string(g.lengthMs) + ",\"name\":" + jsonString(g.name) + "}";
}

// The rank is the place in the list as given, so the order must already be right. It is still 0 at
// the first game, which therefore gets no comma before it.
std::string tableJson(const std::vector<StoredGame>& games) {
  std::string json = "[";
  int rank = 0;
  for (const auto& g : games) {
    if (rank > 0) json += ",";
    json += "{\"rank\":" + std::to_string(++rank) + ",\"score\":" + number(g.score) + ",\"name\":" + jsonString(g.name) +
            ",\"skill\":" + number(g.skill) + ",\"speed\":" + number(g.speed) + ",\"level\":" + std::to_string(g.level) +
            ",\"length_ms\":" + std::to_string(g.lengthMs) + ",\"day\":" + jsonString(g.day) +
            ",\"run\":" + jsonString(g.runId) + ",\"game\":" + std::to_string(g.index) +
            ",\"recording\":" + jsonString("/runs/" + g.runId) + "}";
  }
  return json + "]";
}

// The form runIdOf produces: 16 bytes as 32 lower-case digits. The same id in capitals is not
// accepted.
bool isRunId(std::string_view id) {
  return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Text from the stored games is escaped before it enters the page. A game without a name shows
// "-", and an empty list gives one row across the seven columns.
void tableRows(std::string& html, const std::vector<StoredGame>& games) {
  html += "<table>\n<tr><th>#</th><th>Score</th><th>Name</th><th>Speed</th><th>Level</th><th>Day</th><th>Run</th></tr>\n";
  int rank = 0;
  for (const auto& g : games) {
    const std::string run = escapeHtml(g.runId);
    html += "<tr><td>" + std::to_string(++rank) + "</td><td>" + number(g.score) + "</td><td>" +
            escapeHtml(g.name.empty() ? "-" : g.name) + "</td><td>" + number(g.speed) + "</td><td>" +
            std::to_string(g.level) + "</td><td>" + escapeHtml(g.day) + "</td><td><a href=\"/runs/" + run +
            "\" download=\"" + run + ".rec\">recording</a></td></tr>\n";
  }
  if (games.empty()) html += "<tr><td colspan=\"7\">No game yet.</td></tr>\n";
  html += "</table>\n";
}

}  // namespace

// Equal bytes give an equal id, which is how submit recognises a recording it already holds
// without replaying it.
std::string runIdOf(std::string_view recording) { return sha256Hex(recording, 16); }

// The spaces keep neighbouring fields apart: without them, seed 1 with index 23 would hash like
// seed 12 with index 3. The player's name is left out, so the same game under another name keeps
// its key.
std::string gameKeyOf(int seed, int index, const GameResult& game) {
  return sha256Hex(std::to_string(seed) + " " + std::to_string(index) + " " + number(game.score) + " " +
                       number(game.skill) + " " + number(game.speed) + " " + std::to_string(game.level) + " " +
                       std::to_string(game.start.count()) + " " + std::to_string(game.length.count()),
                   16);
}

DailyGame dailyGame(std::chrono::system_clock::time_point at) {
  const std::string day = dayOf(at);
  // FNV-1a of the day's date: the same game all day for everyone, another one each day.
  std::uint32_t hash = 2166136261U;
  // The product wraps at 32 bits, as FNV-1a needs; the cast keeps a signed char from spreading its
  // sign into the upper bits.
  for (const char c : day) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619U;
  // A second within one hour, 0 to 3599. For 1234 the clock is 00:20:34.00 and the seed 2034:
  // minutes and seconds side by side, so seeds run from 0 to 5959.
  const int second = static_cast<int>(hash % 3600);
  char clock[16];
  std::snprintf(clock, sizeof clock, "00:%02d:%02d.00", second / 60, second % 60);
  return DailyGame{day, clock, second / 60 * 100 + second % 60};
}

// The storage and the pool are kept by reference and must outlive the service.
BoardService::BoardService(Storage& storage, ReplayPool& replays, Now now)
    : storage_(storage), replays_(replays), now_(std::move(now)) {}

Answer BoardService::runAnswer(int status, const StoredRun& run) const {
  std::string games = "[";
  // The text starts as "[", one character long, so a size above 1 means a game is already in it
  // and a comma is due.
  for (const auto& g : run.games) games += (games.size() > 1 ? "," : "") + gameJson(g);
  games += "]";
  return Answer{status, std::string(kJson),
                "{\"id\":" + jsonString(run.id) + ",\"recording\":" + jsonString("/runs/" + run.id) +
                    ",\"day\":" + jsonString(run.day) + ",\"seed\":" + std::to_string(run.seed) +
                    ",\"games\":" + games + "}\n",
                {{"Location", "/runs/" + run.id}}};
}

// The cheap steps come first: a recording already stored is answered with 200 and no replay.
// Otherwise it must find a place in the pool, replay to the end and be accepted before anything is
// stored; a new run is answered with 201.
Answer BoardService::submit(std::string recording, std::string_view displayName) {
  try {
    const std::string id = runIdOf(recording);
    if (const auto stored = storage_.findRun(id)) return runAnswer(200, *stored);
    // The recording is not moved here, because it is still needed for the stored run below.
    auto replay = replays_.trySubmit(recording);
    if (!replay) return plain(503, "the board is busy replaying other runs: try again shortly", {{"Retry-After", "1"}});
    const ReplayResult result = replay->get();
    // Tested before acceptance: a replay cut short is no verdict on the run, so the client is told
    // to try again rather than that the run is refused.
    if (result.interrupted) return plain(503, "the board is stopping: try again shortly", {{"Retry-After", "5"}});
    if (!result.accepted()) return plain(422, "the run is refused: " + result.refusal);

    StoredRun run;
    run.id = id;
    run.recording = std::move(recording);
    run.displayName = cleanName(displayName);
    // The clock is read once, so that receivedAt and the day agree even around midnight.
    const auto now = now_();
    run.receivedAt = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    run.day = dayOf(now);
    // A run without a seed gets -1, which dailyGame never yields, so it cannot match a day's seed.
    run.seed = result.seed.value_or(-1);
    int index = 0;
    for (const auto& game : result.games) {
      StoredGame g;
      g.index = ++index;
      // The index, counted from 1, is part of the key and must be set before it.
      g.key = gameKeyOf(run.seed, g.index, game);
      g.score = game.score;
      g.skill = game.skill;
      g.speed = game.speed;
      g.level = game.level;
      g.lengthMs = std::chrono::duration_cast<std::chrono::milliseconds>(game.length).count();
      // The name typed in the game goes before the display name sent with the run; if both are
      // empty, the name stays empty.
      const std::string typed = cleanName(game.name);
      g.name = typed.empty() ? run.displayName : typed;
      g.runId = id;
      g.day = run.day;
      g.seed = run.seed;
      run.games.push_back(std::move(g));
    }
    if (storage_.storeRun(run)) return runAnswer(201, run);
    // Sent twice at once: the other one stored it first.
    if (const auto stored = storage_.findRun(id)) return runAnswer(200, *stored);
    return plain(500, "the run could not be stored");
  } catch (const StorageError&) {
    return plain(500, "the run could not be stored: try again later");
  }
}

Answer BoardService::top(const Query& query) {
  std::string fault;
  const auto table = tableQuery(query, fault);
  if (!table) return plain(400, fault);
  try {
    return Answer{200, std::string(kJson),
                  "{\"skill\":" + number(table->skill) + ",\"games\":" + tableJson(storage_.top(*table)) + "}\n"};
  } catch (const StorageError&) {
    return plain(500, "the table cannot be read now");
  }
}

// Takes the same parameters as top. Day and seed are set after the query is read, so a client
// cannot choose them, and both come from one reading of the clock.
Answer BoardService::daily(const Query& query) {
  std::string fault;
  auto table = tableQuery(query, fault);
  if (!table) return plain(400, fault);
  const DailyGame today = dailyGame(now_());
  table->day = today.day;
  table->seed = today.seed;
  try {
    return Answer{200, std::string(kJson),
                  "{\"day\":" + jsonString(today.day) + ",\"clock\":" + jsonString(today.clock) +
                      ",\"seed\":" + std::to_string(today.seed) + ",\"skill\":" + number(table->skill) +
                      ",\"games\":" + tableJson(storage_.top(*table)) + "}\n"};
  } catch (const StorageError&) {
    return plain(500, "the table cannot be read now");
  }
}

Answer BoardService::recording(std::string_view id) {
  // A malformed id gets the same answer as an unknown one, without asking the storage.
  if (!isRunId(id)) return plain(404, "no such run");
  try {
    const auto run = storage_.findRun(std::string(id));
    if (!run) return plain(404, "no such run");
    // The body is the recording as it was sent in, so hashing it again gives its id.
    return Answer{200, "text/plain; charset=utf-8", run->recording,
                  {{"Content-Disposition", "attachment; filename=\"" + run->id + ".rec\""}}};
  } catch (const StorageError&) {
    return plain(500, "the run cannot be read now");
  }
}

Answer BoardService::tablesPage() {
  try {
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>Leaper: the board</title>\n"
        "</head>\n<body>\n<h1>Leaper: the board</h1>\n<p><a href=\"/\">Play</a></p>\n";
    const DailyGame today = dailyGame(now_());
    html += "<h2>Today's game (" + escapeHtml(today.day) + ", clock " + escapeHtml(today.clock) + ")</h2>\n";
    // Skill and count stay at TableQuery's defaults, the same that a daily query without
    // parameters gets.
    TableQuery daily;
    daily.day = today.day;
    daily.seed = today.seed;
    tableRows(html, storage_.top(daily));
    for (int skill = 1; skill <= 4; ++skill) {
      html += "<h2>Skill " + std::to_string(skill) + "</h2>\n";
      TableQuery table;
      table.skill = skill;
      tableRows(html, storage_.top(table));
    }
    html += "</body>\n</html>\n";
    return Answer{200, "text/html; charset=utf-8", std::move(html)};
  } catch (const StorageError&) {
    // The page is built whole before it is returned, so a failure at a later table gives this
    // answer and not half a page.
    return plain(500, "the tables cannot be read now");
  }
}

}  // namespace leaper::board
