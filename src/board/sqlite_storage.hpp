// The embedded storage: one SQLite file with a write-ahead log. A run is committed, and its log synced, before
// storeRun returns, so a run acknowledged is on the disk; a board killed at any moment opens the same file again
// without help (SQLite rolls an unfinished transaction back). Runs stored at the same time share one commit: the
// first caller writes every run waiting then in one transaction, so that one sync of the disk serves them all.
#pragma once

#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <vector>

#include "board/storage.hpp"

struct sqlite3;

namespace leaper::board {

class SqliteStorage final : public Storage {
 public:
  // Opens (or creates) the database file and its tables. Throws StorageError.
  explicit SqliteStorage(const std::filesystem::path& file);
  ~SqliteStorage() override;
  SqliteStorage(const SqliteStorage&) = delete;
  SqliteStorage& operator=(const SqliteStorage&) = delete;

  bool storeRun(const StoredRun& run) override;
  std::optional<StoredRun> findRun(const std::string& id) override;
  std::vector<StoredGame> top(const TableQuery& query) override;

 private:
  struct Pending {
    const StoredRun* run;
    bool stored = false;
    bool done = false;
    std::exception_ptr error;
  };
  // Writes the runs in one transaction, noting which were new.
  void writeBatch(const std::vector<Pending*>& batch);

  // One connection writes and one reads, each under its own lock: the log lets a reader go on while a run is
  // being written. The runs waiting for the writer, and whether a caller is writing.
  std::mutex writeLock_;
  std::condition_variable written_;
  std::vector<Pending*> pending_;
  bool writing_ = false;
  sqlite3* writer_ = nullptr;
  std::mutex readLock_;
  sqlite3* reader_ = nullptr;
};

}  // namespace leaper::board
