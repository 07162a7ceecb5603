// SQLite, with bound parameters only.
#include "board/sqlite_storage.hpp"

#include <sqlite3.h>

#include <exception>
#include <string_view>
#include <utility>

#include "board/stored_columns.hpp"

namespace leaper::board {
namespace {

// The tables: every game of every run (a run's answer lists them all), and the table's entries, one per game
// however many runs hold it, with what the tables are ordered and chosen by.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS runs (
  id TEXT PRIMARY KEY,
  recording BLOB NOT NULL,
  display_name TEXT NOT NULL,
  received_at INTEGER NOT NULL,
  day TEXT NOT NULL,
  seed INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS games (
  run_id TEXT NOT NULL REFERENCES runs(id),
  idx INTEGER NOT NULL,
  game_key TEXT NOT NULL,
  score REAL NOT NULL,
  skill REAL NOT NULL,
  speed REAL NOT NULL,
  level INTEGER NOT NULL,
  length_ms INTEGER NOT NULL,
  name TEXT NOT NULL,
  PRIMARY KEY (run_id, idx)
);
CREATE TABLE IF NOT EXISTS entries (
  seq INTEGER PRIMARY KEY,
  game_key TEXT NOT NULL UNIQUE,
  run_id TEXT NOT NULL,
  idx INTEGER NOT NULL,
  skill REAL NOT NULL,
  score REAL NOT NULL,
  day TEXT NOT NULL,
  seed INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS entries_by_skill ON entries (skill, score DESC, seq);
CREATE INDEX IF NOT EXISTS entries_by_day ON entries (day, seed, skill, score DESC, seq);
)sql";

// The message is copied into the exception here, because a later call on the connection may
// overwrite it.
[[noreturn]] void fail(sqlite3* db, std::string_view what) {
  throw StorageError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

void exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    throw StorageError(text);
  }
}

// A prepared statement with its values bound by position, from 1.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql) : db_(db) {
    // The length is passed, so the view needs no terminating zero. On failure stmt_ is null, so
    // nothing is left to finalize although the destructor does not run.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
      fail(db, "preparing a statement");
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int at, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may be gone before
    // step() runs.
    check(sqlite3_bind_text(stmt_, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& blob(int at, std::string_view bytes) {
    check(sqlite3_bind_blob(stmt_, at, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& bind(int at, double value) {
    check(sqlite3_bind_double(stmt_, at, value));
    return *this;
  }
  Statement& bind(int at, std::int64_t value) {
    check(sqlite3_bind_int64(stmt_, at, value));
    return *this;
  }
  // Without this overload an int would be ambiguous between double and int64.
  Statement& bind(int at, int value) { return bind(at, static_cast<std::int64_t>(value)); }

  // Whether a row came; throws on an error.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, "running a statement");
  }
  int changes() const { return sqlite3_changes(db_); }
  // Ready to run again with new values.
  void reset() {
    // SQLite refuses new values on a statement that has been stepped and not reset.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

  std::string text(int column) const {
    // Read as a blob, so zero bytes inside the value survive; a NULL or zero-length value can give
    // a null pointer and becomes an empty string.
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
  }
  double real(int column) const { return sqlite3_column_double(stmt_, column); }
  std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }

 private:
  void check(int rc) {
    if (rc != SQLITE_OK) fail(db_, "binding a value");
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

sqlite3* open(const std::filesystem::path& file, int flags) {
  sqlite3* db = nullptr;
  // NOMUTEX drops SQLite's own locking on the connection, so the storage must let only one thread
  // at a time use each.
  if (sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw StorageError("cannot open the board's database " + file.string() + ": " + why);
  }
  // Another connection may hold the file's lock; a call waits up to 10 seconds for it before it
  // fails as busy.
  sqlite3_busy_timeout(db, 10000);
  return db;
}

// A transaction that is rolled back unless committed.
class Transaction {
 public:
  // IMMEDIATE takes the write lock now, so the wait for another writer comes here and not at the
  // first insert. If this throws, the destructor does not run and nothing is rolled back.
  explicit Transaction(sqlite3* db) : db_(db) { exec(db_, "BEGIN IMMEDIATE"); }
  ~Transaction() {
    if (db_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit() {
    exec(db_, "COMMIT");
    // Cleared only after COMMIT has succeeded: when it throws, the destructor still rolls back.
    db_ = nullptr;
  }

 private:
  sqlite3* db_;
};

}  // namespace

SqliteStorage::SqliteStorage(const std::filesystem::path& file) {
  try {
    writer_ = open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // The log is synced at every commit: a run is durable once storeRun returns.
    exec(writer_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
    exec(writer_, std::string(kSchema).c_str());
    // Opened last, since a read-only connection can create neither the file nor its tables.
    reader_ = open(file, SQLITE_OPEN_READONLY);
  } catch (...) {
    // The destructor does not run when the constructor throws, so both are closed here; closing a
    // null handle does nothing.
    sqlite3_close(writer_);
    sqlite3_close(reader_);
    throw;
  }
}

SqliteStorage::~SqliteStorage() {
  // The writer goes last: SQLite folds the log back into the database when the last connection
  // closes, which a read-only one cannot do.
  sqlite3_close(reader_);
  sqlite3_close(writer_);
}

bool SqliteStorage::storeRun(const StoredRun& run) {
  std::unique_lock lock(writeLock_);
  // This lives on the caller's stack while pending_ or a batch points to it, so the function must
  // not return before `done` is set.
  Pending mine{&run, false, false, nullptr};
  pending_.push_back(&mine);
  while (!mine.done) {
    if (writing_) {
      written_.wait(lock);
      continue;
    }
    // No one is writing: this caller writes what waits, its own run among it.
    writing_ = true;
    std::vector<Pending*> batch;
    // Runs that arrive from here on gather in pending_ for the next batch. If B and C come while A
    // writes and B wakes first, B writes both and C finds its run done.
    batch.swap(pending_);
    // writing_ keeps writer_ to this thread without the lock, so other callers can queue
    // meanwhile.
    lock.unlock();
    std::exception_ptr error;
    try {
      writeBatch(batch);
    } catch (...) {
      // Held back until writing_ is cleared and the waiters are woken; thrown from here, it would
      // leave them waiting forever.
      error = std::current_exception();
    }
    lock.lock();
    for (Pending* p : batch) {
      p->done = true;
      // The batch is one transaction, so a failure undoes every run in it and each caller gets the
      // same error.
      p->error = error;
    }
    writing_ = false;
    written_.notify_all();
  }
  if (mine.error) std::rethrow_exception(mine.error);
  return mine.stored;
}

void SqliteStorage::writeBatch(const std::vector<Pending*>& batch) {
  // Declared before the statements, so that they are finalized before a rollback.
  Transaction transaction(writer_);
  Statement insert(writer_,
                   "INSERT OR IGNORE INTO runs (id, recording, display_name, received_at, day, seed) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  Statement game(writer_,
                 "INSERT INTO games (run_id, idx, game_key, score, skill, speed, level, length_ms, name) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  Statement entry(writer_,
                  "INSERT OR IGNORE INTO entries (game_key, run_id, idx, skill, score, day, seed) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  for (Pending* p : batch) {
    const StoredRun& run = *p->run;
    insert.bind(1, run.id).blob(2, run.recording).bind(3, run.displayName).bind(4, run.receivedAt).bind(5, run.day);
    insert.bind(6, run.seed).step();
    // Read before the inserts below change the count. It is 0 when the id is already stored, even
    // by an earlier run of this batch, and the games are then skipped.
    p->stored = insert.changes() > 0;
    insert.reset();
    if (!p->stored) continue;
    for (const auto& g : run.games) {
      game.bind(1, run.id).bind(2, g.index).bind(3, g.key).bind(4, g.score).bind(5, g.skill).bind(6, g.speed);
      game.bind(7, g.level).bind(8, g.lengthMs).bind(9, g.name).step();
      // A game whose key is already in entries keeps its first entry, with that run's day and
      // seed; only its row in games is added.
      entry.bind(1, g.key).bind(2, run.id).bind(3, g.index).bind(4, g.skill).bind(5, g.score).bind(6, run.day);
      entry.bind(7, run.seed).step();
      game.reset();
      entry.reset();
    }
  }
  transaction.commit();
}

std::optional<StoredRun> SqliteStorage::findRun(const std::string& id) {
  const std::lock_guard lock(readLock_);
  // The transaction makes both SELECTs read one snapshot. `end` is declared before the statements,
  // so they are finalized before its COMMIT.
  exec(reader_, "BEGIN");
  struct End {
    sqlite3* db;
    ~End() { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
  } end{reader_};
  Statement s(reader_, "SELECT " + std::string(kRunColumns) + " FROM runs WHERE id = ?1");
  s.bind(1, id);
  if (!s.step()) return std::nullopt;
  StoredRun run = runOf(id, s);
  Statement games(reader_, "SELECT " + std::string(kGameColumns) +
                               " FROM games g JOIN runs r ON r.id = g.run_id WHERE g.run_id = ?1 ORDER BY g.idx");
  games.bind(1, id);
  while (games.step()) run.games.push_back(gameOf(games));
  return run;
}

std::vector<StoredGame> SqliteStorage::top(const TableQuery& query) {
  const std::lock_guard lock(readLock_);
  std::string sql = "SELECT " + std::string(kGameColumns) +
                    " FROM entries e JOIN games g ON g.run_id = e.run_id AND g.idx = e.idx"
                    " JOIN runs r ON r.id = e.run_id WHERE e.skill = ?1";
  // The parameter numbers are fixed, so a value keeps its position whichever filters are present:
  // with a seed alone the query holds ?1, ?2 and ?4, and 3 is not bound.
  if (query.day) sql += " AND e.day = ?3";
  if (query.seed) sql += " AND e.seed = ?4";
  // Equal scores are ordered by seq, so the game entered first stays ahead.
  sql += " ORDER BY e.score DESC, e.seq LIMIT ?2";
  Statement s(reader_, sql);
  s.bind(1, query.skill).bind(2, query.count);
  if (query.day) s.bind(3, *query.day);
  if (query.seed) s.bind(4, *query.seed);
  std::vector<StoredGame> games;
  while (s.step()) games.push_back(gameOf(s));
  return games;
}

}  // namespace leaper::board
