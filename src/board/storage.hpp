// The board's storage, a small door with two implementations: SQLite (one file, the default) and PostgreSQL (one
// table for several board processes). Every value reaches the database as a bound parameter.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace leaper::board {

// A game of a stored run as the tables list it.
struct StoredGame {
  std::string key;  // what makes the game the same game in any run that holds it (see gameKey)
  int index = 0;    // its place in its run, from 1
  double score = 0;
  double skill = 0;
  double speed = 0;
  int level = 0;
  std::int64_t lengthMs = 0;
  std::string name;  // as shown: the name typed in the game, or else the run's display name
  std::string runId;
  std::string day;  // YYYY-MM-DD (UTC) the run was received
  int seed = -1;    // the run's game (minutes * 100 + seconds of its clock); -1 when it read no clock
};

struct StoredRun {
  std::string id;
  std::string recording;
  std::string displayName;
  std::int64_t receivedAt = 0;  // seconds since the epoch
  std::string day;
  int seed = -1;
  std::vector<StoredGame> games;
};

// What a table asks for.
struct TableQuery {
  double skill = 1;
  int count = 10;
  std::optional<std::string> day;  // only games received that day,
  std::optional<int> seed;         // ... of that game
};

class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Storage {
 public:
  virtual ~Storage() = default;
  // Stores the run and its games, durably, before it returns; false when a run of that id was stored already
  // (then nothing changes). A game whose key is stored already (the same game in an earlier run, as a recording
  // sent after each game holds the games before) is not stored again. Throws StorageError.
  virtual bool storeRun(const StoredRun& run) = 0;
  // The run of that id, with its games; nullopt when there is none.
  virtual std::optional<StoredRun> findRun(const std::string& id) = 0;
  // The best games, highest score first (of equal scores the one stored first).
  virtual std::vector<StoredGame> top(const TableQuery& query) = 0;
};

}  // namespace leaper::board
