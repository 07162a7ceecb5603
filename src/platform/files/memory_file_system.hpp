// Files kept in memory: a flat table of paths and their bytes, for runs that must leave nothing on disk (the
// learning environment) and for tests. Paths are names only; folders are not modelled.
#pragma once

#include <cstddef>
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
  std::map<std::string, Bytes>& files() { return state_.files; }
  const std::map<std::string, Bytes>& files() const { return state_.files; }

  // A file open on a descriptor: its path and where the next read or write starts.
  struct Open {
    std::string path;
    std::size_t position = 0;
    bool overwrite = false;  // opened to Overwrite: cut to `position` when synced
    friend bool operator==(const Open&, const Open&) = default;
  };
  // All that the file system holds, which a snapshot copies whole: the files, the open descriptors, and the
  // numbers the next descriptor and the next new file beside a path will take.
  struct State {
    std::map<std::string, Bytes> files;
    std::map<int, Open> open;
    int nextFd = 3;
    int nextTemporary = 0;
    friend bool operator==(const State&, const State&) = default;
  };
  State snapshot() const { return state_; }
  void restore(const State& saved) { state_ = saved; }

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
  Open* find(int fd);

  State state_;
};

}  // namespace leaper::platform::files
