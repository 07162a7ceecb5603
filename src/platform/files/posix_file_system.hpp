// The file services' calls on a POSIX system.
#pragma once

#include <chrono>
#include <functional>
#include <set>

#include "machine/files/file_system.hpp"

namespace leaper::platform::files {

// The kind of failure an errno value is (None for 0, Other for the values the calls are not known to give).
leaper::files::FileFailure failureOf(int err);

// How the file system waits while another program holds a lock it wants: a pause of that length in real time,
// which throws the run's Interruption when the run is ended from outside meanwhile. Without one, a plain sleep.
using LockPause = std::function<void(std::chrono::nanoseconds)>;

class PosixFileSystem : public leaper::files::FileSystem {
 public:
  explicit PosixFileSystem(LockPause pause = nullptr);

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
  LockPause pause_;
  std::set<int> overwritten_;  // the descriptors opened to Overwrite, cut to their length when synced
};

}  // namespace leaper::platform::files
