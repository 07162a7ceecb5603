// Files kept in memory: a flat table of paths and their bytes, for runs that must leave nothing on disk (the
// learning environment) and for tests. Paths are names only; folders are not modelled.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "machine/files/file_system.hpp"

namespace leaper::platform::files {

class MemoryFileSystem : public leaper::files::FileSystem {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // The files as they stand, by path; a test or the environment may also put files in place before a run.
  std::map<std::string, Bytes>& files() { return files_; }
  const std::map<std::string, Bytes>& files() const { return files_; }

  // A descriptor that is not open (or whose file was renamed or removed) fails as Other.
  leaper::files::FileFailure openPath(const std::string& path, Access access, int& fd) override;
  leaper::files::FileFailure createBeside(const std::string& path, int& fd, std::string& temporary) override;
  leaper::files::FileFailure readBytes(int fd, std::span<std::uint8_t> into, std::size_t& got) override;
  leaper::files::FileFailure writeBytes(int fd, std::span<const std::uint8_t> bytes) override;
  leaper::files::FileFailure syncFile(int fd) override;
  leaper::files::FileFailure closeFile(int fd) override;
  leaper::files::FileFailure renamePath(const std::string& from, const std::string& to) override;
  leaper::files::FileFailure removePath(const std::string& path) override;
  leaper::files::FileFailure lockFile(const std::string& path, int& fd) override;

 private:
  struct Open {
    std::string path;
    std::size_t position = 0;
    bool overwrite = false;  // opened to Overwrite: cut to `position` when synced
  };
  Open* find(int fd);

  std::map<std::string, Bytes> files_;
  std::map<int, Open> open_;
  int nextFd_ = 3;
  int nextTemporary_ = 0;
};

}  // namespace leaper::platform::files
