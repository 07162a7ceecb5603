// Files kept in memory: a flat table of paths and their bytes, for runs that must leave nothing on disk (the
// learning environment) and for tests. Paths are names only; folders are not modelled.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "screen/files/file_system.hpp"

namespace leaper::platform {

class MemoryFileSystem : public screen::FileSystem {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // The files as they stand, by path; a test or the environment may also put files in place before a run.
  std::map<std::string, Bytes>& files() { return files_; }
  const std::map<std::string, Bytes>& files() const { return files_; }

  int openPath(const std::string& path, Access access, int& fd) override;
  int createBeside(const std::string& path, int& fd, std::string& temporary) override;
  int readBytes(int fd, std::span<std::uint8_t> into, std::size_t& got) override;
  int writeBytes(int fd, std::span<const std::uint8_t> bytes) override;
  int syncFile(int fd) override;
  int closeFile(int fd) override;
  int renamePath(const std::string& from, const std::string& to) override;
  int removePath(const std::string& path) override;

 private:
  struct Open {
    std::string path;
    std::size_t position = 0;
  };
  Open* find(int fd);

  std::map<std::string, Bytes> files_;
  std::map<int, Open> open_;
  int nextFd_ = 3;
  int nextTemporary_ = 0;
};

}  // namespace leaper::platform
