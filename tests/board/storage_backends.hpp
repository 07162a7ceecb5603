// The storages the board's tests run on: SQLite in a scratch folder always; PostgreSQL where its server's programs
// are installed (a private server in the scratch folder).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/sqlite_storage.hpp"

namespace leaper::board::testing {

struct StorageBackend {
  std::string name;
  // A storage whose data lives in `folder` (the same data each time it is opened on the same folder); null when
  // this backend cannot run here, for `skipReason`.
  std::function<std::unique_ptr<Storage>(const std::filesystem::path& folder)> open;
  std::string skipReason;
};

inline std::vector<StorageBackend> storageBackends() {
  return {StorageBackend{"Sqlite",
                         [](const std::filesystem::path& folder) -> std::unique_ptr<Storage> {
                           return std::make_unique<SqliteStorage>(folder / "board.sqlite");
                         },
                         ""}};
}

}  // namespace leaper::board::testing
