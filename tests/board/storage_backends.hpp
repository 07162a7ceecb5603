// The storages the board's tests run on: SQLite in a scratch folder always; PostgreSQL where its server's programs
// are installed (a private server in a scratch folder of its own, see postgres_server.hpp).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/postgres_server.hpp"
#include "board/postgres_storage.hpp"
#include "board/sqlite_storage.hpp"

namespace leaper::board::testing {

// Where one test keeps a board's data: opened as often as the test likes, each time on the same data, by the
// storage classes in this process or by the program leaper-board.
class StoragePlace {
 public:
  virtual ~StoragePlace() = default;
  virtual std::unique_ptr<Storage> open() = 0;
  // leaper-board's options for this data.
  virtual std::vector<std::string> boardArguments() const = 0;
};

class SqlitePlace final : public StoragePlace {
 public:
  explicit SqlitePlace(const std::filesystem::path& folder) : file_(folder / "board.sqlite") {}
  std::unique_ptr<Storage> open() override { return std::make_unique<SqliteStorage>(file_); }
  std::vector<std::string> boardArguments() const override { return {"--database", file_.string()}; }

 private:
  std::filesystem::path file_;
};

class PostgresPlace final : public StoragePlace {
 public:
  std::unique_ptr<Storage> open() override { return std::make_unique<PostgresStorage>(server_.conninfo()); }
  std::vector<std::string> boardArguments() const override { return {"--postgres", server_.conninfo()}; }
  PostgresServer& server() { return server_; }

 private:
  PostgresServer server_;
};

struct StorageBackend {
  std::string name;
  // A place for one test's data (SQLite's in `folder`); null when this backend cannot run here, for `skipReason`.
  std::function<std::unique_ptr<StoragePlace>(const std::filesystem::path& folder)> place;
  std::string skipReason;
};

// A parameterised case's name: its backend's.
struct BackendName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return info.param.name;
  }
};

inline std::vector<StorageBackend> storageBackends() {
  return {StorageBackend{"Sqlite",
                         [](const std::filesystem::path& folder) -> std::unique_ptr<StoragePlace> {
                           return std::make_unique<SqlitePlace>(folder);
                         },
                         ""},
          StorageBackend{"Postgres",
                         [](const std::filesystem::path&) -> std::unique_ptr<StoragePlace> {
                           if (postgresPrograms().empty()) return nullptr;
                           return std::make_unique<PostgresPlace>();
                         },
                         kNoPostgres}};
}

}  // namespace leaper::board::testing
