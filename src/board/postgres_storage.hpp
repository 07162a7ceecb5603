// The shared storage: one PostgreSQL database that several board processes, on several machines, serve one table
// from. A run and its games are written by one statement, so in one transaction, and storeRun returns only once
// the server has committed it (the session's synchronous_commit is never off, and a server that does not sync its
// log is refused). The same run sent to two boards at once is stored once: the run's id is the table's key and
// the insert that meets it does nothing. A board killed at any moment leaves nothing half-written (the server
// rolls back what was not committed), and a new one connects and goes on; a connection that the server dropped
// (it restarted) is replaced and the request tried once more on a new one.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "board/storage.hpp"

struct pg_conn;

namespace leaper::board {

class PostgresStorage final : public Storage {
 public:
  // Connects (libpq's connection string or URI; empty: libpq's environment variables and defaults) and creates
  // the tables where they are missing. At most `connections` connections are opened, as they are needed. Throws
  // StorageError.
  explicit PostgresStorage(std::string conninfo, std::size_t connections = 16);
  ~PostgresStorage() override;
  PostgresStorage(const PostgresStorage&) = delete;
  PostgresStorage& operator=(const PostgresStorage&) = delete;

  bool storeRun(const StoredRun& run) override;
  std::optional<StoredRun> findRun(const std::string& id) override;
  std::vector<StoredGame> top(const TableQuery& query) override;

 private:
  // Runs `work` on a connection of the pool; once more on a new connection when the first was found broken.
  template <typename Work>
  auto withConnection(Work&& work) -> decltype(work(static_cast<pg_conn*>(nullptr)));
  pg_conn* take();
  void giveBack(pg_conn* connection, bool broken);

  const std::string conninfo_;
  const std::size_t most_;
  std::mutex lock_;
  std::condition_variable freed_;
  std::vector<pg_conn*> idle_;
  std::size_t open_ = 0;  // connections open, idle or in use
};

// What the connection string names, to be shown (where the board serves from): the database, host, port and
// user. A password in it is never part of this.
std::string describePostgres(const std::string& conninfo);

}  // namespace leaper::board
