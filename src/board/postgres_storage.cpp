// PostgreSQL on libpq, with bound parameters only: every value travels apart from the statement's text, which
// is made of this file's own words (and, for a run's games, as many placeholders as it has games).
#include "board/postgres_storage.hpp"

#include <endian.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "board/stored_columns.hpp"

namespace leaper::board {
namespace {

// The tables, as SQLite's: every game of every run, and the table's entries, one per game however many runs hold
// it, numbered in the order they were stored (of equal scores the one stored first is listed first). Made under a
// lock of the database's own, since several boards may start on a new database at once, and without the server's
// notices that a table is there already.
constexpr const char* kSchema = R"sql(
BEGIN;
SET LOCAL client_min_messages = warning;
SELECT pg_advisory_xact_lock(7356001);
CREATE TABLE IF NOT EXISTS runs (
  id text PRIMARY KEY,
  recording bytea NOT NULL,
  display_name text NOT NULL,
  received_at bigint NOT NULL,
  day text NOT NULL,
  seed integer NOT NULL
);
CREATE TABLE IF NOT EXISTS games (
  run_id text NOT NULL REFERENCES runs(id),
  idx integer NOT NULL,
  game_key text NOT NULL,
  score double precision NOT NULL,
  skill double precision NOT NULL,
  speed double precision NOT NULL,
  level integer NOT NULL,
  length_ms bigint NOT NULL,
  name text NOT NULL,
  PRIMARY KEY (run_id, idx)
);
CREATE TABLE IF NOT EXISTS entries (
  seq bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  game_key text NOT NULL UNIQUE,
  run_id text NOT NULL,
  idx integer NOT NULL,
  skill double precision NOT NULL,
  score double precision NOT NULL,
  day text NOT NULL,
  seed integer NOT NULL
);
CREATE INDEX IF NOT EXISTS entries_by_skill ON entries (skill, score DESC, seq);
CREATE INDEX IF NOT EXISTS entries_by_day ON entries (day, seed, skill, score DESC, seq);
COMMIT;
)sql";

// libpq's message, without the line break it ends with.
std::string messageOf(const char* text) {
  std::string message = text ? text : "out of memory";
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return message;
}

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// A statement that failed because the connection did: the server went away (a message of libpq's own, with no
// SQLSTATE), or said it is going (class 08, connection exceptions; 57P, the server shutting down or restarting).
class ConnectionLost : public StorageError {
 public:
  using StorageError::StorageError;
};

[[noreturn]] void fail(PGconn* connection, const PGresult* result) {
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const std::string message = messageOf(result ? PQresultErrorMessage(result) : PQerrorMessage(connection));
  const std::string_view code = state ? state : "";
  if (code.empty() || code.substr(0, 2) == "08" || code.substr(0, 3) == "57P") throw ConnectionLost(message);
  throw StorageError(message);
}

// A statement's values, each bound by its place ($1, $2, ...): text, or raw bytes.
class Values {
 public:
  Values& text(std::string value) {
    add(std::move(value), 0);
    return *this;
  }
  Values& bytes(std::string_view value) {
    add(std::string(value), 1);
    return *this;
  }
  Values& number(std::int64_t value) { return text(std::to_string(value)); }
  Values& real(double value) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.17g", value);  // enough digits to read back the same double
    return text(digits);
  }
  int count() const { return static_cast<int>(values_.size()); }

  // Runs the statement with these values; its rows come back in binary. Throws StorageError.
  Result run(PGconn* connection, const std::string& sql) const {
    std::vector<const char*> pointers;
    std::vector<int> lengths;
    for (const auto& v : values_) {
      pointers.push_back(v.data());
      lengths.push_back(static_cast<int>(v.size()));
    }
    Result result(PQexecParams(connection, sql.c_str(), count(), nullptr, pointers.data(), lengths.data(),
                               formats_.data(), 1),
                  &PQclear);
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) fail(connection, result.get());
    return result;
  }

 private:
  void add(std::string value, int format) {
    values_.push_back(std::move(value));
    formats_.push_back(format);
  }
  std::vector<std::string> values_;
  std::vector<int> formats_;
};

// A row of a binary result: integers and reals in network order, text and bytes as they are.
class Row {
 public:
  Row(const PGresult* result, int row) : result_(result), row_(row) {}
  std::string text(int column) const {
    return std::string(PQgetvalue(result_, row_, column), static_cast<std::size_t>(length(column)));
  }
  std::int64_t integer(int column) const {
    const char* bytes = PQgetvalue(result_, row_, column);
    if (length(column) == 4) {
      std::uint32_t value = 0;
      std::memcpy(&value, bytes, 4);
      return static_cast<std::int32_t>(be32toh(value));
    }
    return static_cast<std::int64_t>(bits(column, bytes));
  }
  double real(int column) const {
    const std::uint64_t value = bits(column, PQgetvalue(result_, row_, column));
    double real = 0;
    std::memcpy(&real, &value, 8);
    return real;
  }

 private:
  int length(int column) const {
    if (PQgetisnull(result_, row_, column)) throw StorageError("a column the board stores is empty");
    return PQgetlength(result_, row_, column);
  }
  std::uint64_t bits(int column, const char* bytes) const {
    if (length(column) != 8) throw StorageError("a column the board stores is not of its type");
    std::uint64_t value = 0;
    std::memcpy(&value, bytes, 8);
    return be64toh(value);
  }
  const PGresult* result_;
  int row_;
};

void exec(PGconn* connection, const char* sql) {
  const Result result(PQexec(connection, sql), &PQclear);
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) fail(connection, result.get());
}

// A connection of the board's: its text in UTF-8, and commits that wait for the server's log to be on its disk.
PGconn* connect(const std::string& conninfo) {
  PGconn* connection = PQconnectdb(conninfo.c_str());
  try {
    if (!connection || PQstatus(connection) != CONNECTION_OK)
      throw StorageError("cannot connect to the board's PostgreSQL database: " +
                         messageOf(connection ? PQerrorMessage(connection) : nullptr));
    if (PQsetClientEncoding(connection, "UTF8") != 0) throw StorageError(messageOf(PQerrorMessage(connection)));
    const Result settings(PQexec(connection, "SELECT current_setting('fsync'), current_setting('synchronous_commit')"),
                          &PQclear);
    if (!settings || PQresultStatus(settings.get()) != PGRES_TUPLES_OK || PQntuples(settings.get()) != 1)
      throw StorageError(messageOf(PQerrorMessage(connection)));
    if (std::string_view(PQgetvalue(settings.get(), 0, 0)) == "off")
      throw StorageError("the PostgreSQL server runs with fsync off, so what it commits may not outlast a crash: "
                         "the board does not store runs there");
    // Any other level (local, remote_write, on, remote_apply) waits at least for the log on the server's disk.
    if (std::string_view(PQgetvalue(settings.get(), 0, 1)) == "off") exec(connection, "SET synchronous_commit = on");
    return connection;
  } catch (...) {
    PQfinish(connection);
    throw;
  }
}

using Options = std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)>;

// libpq's reading of a connection string; null when it cannot be read. libpq's message of why is dropped: it
// would repeat a piece of the string, perhaps of a password.
Options parse(const std::string& conninfo) {
  char* error = nullptr;
  Options options(PQconninfoParse(conninfo.c_str(), &error), &PQconninfoFree);
  PQfreemem(error);
  return options;
}

}  // namespace

std::string describePostgres(const std::string& conninfo) {
  const Options options = parse(conninfo);
  if (!options) return "PostgreSQL (a connection string that cannot be read)";
  std::string text;
  for (const std::string_view key : {"dbname", "host", "hostaddr", "port", "user"})
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o)
      if (o->keyword == key && o->val && *o->val) text += (text.empty() ? "" : " ") + std::string(key) + "=" + o->val;
  return "PostgreSQL" + (text.empty() ? std::string(" (libpq's defaults)") : " " + text);
}

template <typename Work>
auto PostgresStorage::withConnection(Work&& work) -> decltype(work(static_cast<PGconn*>(nullptr))) {
  for (int attempt = 0;; ++attempt) {
    PGconn* connection = take();
    try {
      auto result = work(connection);
      giveBack(connection, false);
      return result;
    } catch (const ConnectionLost&) {
      // The server dropped the connection (it restarted, or a network between went down): it is closed, and the
      // work tried again on a new one. A run whose first try was committed after all is then found stored.
      giveBack(connection, true);
      if (attempt > 0) throw;
    } catch (...) {
      // A connection left inside a transaction (which no statement here leaves open) is closed too.
      const bool broken = PQstatus(connection) != CONNECTION_OK || PQtransactionStatus(connection) != PQTRANS_IDLE;
      giveBack(connection, broken);
      throw;
    }
  }
}

PostgresStorage::PostgresStorage(std::string conninfo, std::size_t connections)
    : conninfo_(std::move(conninfo)), most_(std::max<std::size_t>(1, connections)) {
  if (!parse(conninfo_))
    throw StorageError("the PostgreSQL connection string cannot be read (it is not repeated here, as it may hold a "
                       "password)");
  withConnection([](PGconn* connection) {
    exec(connection, kSchema);
    return true;
  });
}

PostgresStorage::~PostgresStorage() {
  for (PGconn* c : idle_) PQfinish(c);
}

PGconn* PostgresStorage::take() {
  std::unique_lock lock(lock_);
  for (;;) {
    if (!idle_.empty()) {
      PGconn* connection = idle_.back();
      idle_.pop_back();
      return connection;
    }
    if (open_ < most_) {
      ++open_;
      lock.unlock();
      try {
        return connect(conninfo_);
      } catch (...) {
        lock.lock();
        --open_;
        freed_.notify_one();
        throw;
      }
    }
    freed_.wait(lock);
  }
}

void PostgresStorage::giveBack(PGconn* connection, bool broken) {
  if (broken) PQfinish(connection);
  const std::lock_guard lock(lock_);
  if (broken) --open_;
  else idle_.push_back(connection);
  freed_.notify_one();
}

bool PostgresStorage::storeRun(const StoredRun& run) {
  Values values;
  values.text(run.id).bytes(run.recording).text(run.displayName).number(run.receivedAt).text(run.day);
  values.number(run.seed);
  std::string sql =
      "WITH run AS (INSERT INTO runs (id, recording, display_name, received_at, day, seed) "
      "VALUES ($1::text, $2::bytea, $3::text, $4::bigint, $5::text, $6::integer) "
      "ON CONFLICT (id) DO NOTHING RETURNING id)";
  if (!run.games.empty()) {
    // The games are written only with a run that is new, and listed unless another run listed them first.
    sql += ", game (idx, game_key, score, skill, speed, level, length_ms, name) AS (VALUES ";
    for (const auto& g : run.games) {
      const int at = values.count();
      values.number(g.index).text(g.key).real(g.score).real(g.skill).real(g.speed).number(g.level);
      values.number(g.lengthMs).text(g.name);
      auto p = [&](int i) { return "$" + std::to_string(at + i); };
      sql += (&g == &run.games.front() ? "(" : ", (") + p(1) + "::integer, " + p(2) + "::text, " + p(3) +
             "::double precision, " + p(4) + "::double precision, " + p(5) + "::double precision, " + p(6) +
             "::integer, " + p(7) + "::bigint, " + p(8) + "::text)";
    }
    sql +=
        "), stored AS (INSERT INTO games (run_id, idx, game_key, score, skill, speed, level, length_ms, name) "
        "SELECT run.id, game.* FROM run, game), "
        "listed AS (INSERT INTO entries (game_key, run_id, idx, skill, score, day, seed) "
        "SELECT game.game_key, run.id, game.idx, game.skill, game.score, $5::text, $6::integer FROM run, game "
        "ORDER BY game.idx ON CONFLICT (game_key) DO NOTHING)";
  }
  sql += " SELECT count(*) FROM run";
  // One statement is one transaction: it returns once the server has committed it.
  return withConnection([&](PGconn* connection) { return Row(values.run(connection, sql).get(), 0).integer(0) > 0; });
}

std::optional<StoredRun> PostgresStorage::findRun(const std::string& id) {
  Values key;
  key.text(id);
  return withConnection([&](PGconn* connection) -> std::optional<StoredRun> {
    const Result found = key.run(connection, "SELECT " + std::string(kRunColumns) + " FROM runs WHERE id = $1::text");
    if (PQntuples(found.get()) == 0) return std::nullopt;
    StoredRun run = runOf(id, Row(found.get(), 0));
    // Written in the same statement as the run: seen with it.
    const Result games = key.run(connection, "SELECT " + std::string(kGameColumns) +
                                                 " FROM games g JOIN runs r ON r.id = g.run_id"
                                                 " WHERE g.run_id = $1::text ORDER BY g.idx");
    for (int i = 0; i < PQntuples(games.get()); ++i) run.games.push_back(gameOf(Row(games.get(), i)));
    return run;
  });
}

std::vector<StoredGame> PostgresStorage::top(const TableQuery& query) {
  Values values;
  values.real(query.skill).number(query.count);
  std::string sql = "SELECT " + std::string(kGameColumns) +
                    " FROM entries e JOIN games g ON g.run_id = e.run_id AND g.idx = e.idx"
                    " JOIN runs r ON r.id = e.run_id WHERE e.skill = $1::double precision";
  if (query.day) {
    values.text(*query.day);
    sql += " AND e.day = $" + std::to_string(values.count()) + "::text";
  }
  if (query.seed) {
    values.number(*query.seed);
    sql += " AND e.seed = $" + std::to_string(values.count()) + "::integer";
  }
  sql += " ORDER BY e.score DESC, e.seq LIMIT $2::integer";
  return withConnection([&](PGconn* connection) {
    const Result rows = values.run(connection, sql);
    std::vector<StoredGame> games;
    for (int i = 0; i < PQntuples(rows.get()); ++i) games.push_back(gameOf(Row(rows.get(), i)));
    return games;
  });
}

}  // namespace leaper::board
