// The file services' calls on a POSIX system.
#pragma once

#include "machine/files/file_system.hpp"

namespace leaper::platform {

// The kind of failure an errno value is (None for 0, Other for the values the calls are not known to give).
files::FileFailure failureOf(int err);

class PosixFileSystem : public files::FileSystem {
 public:
  files::FileFailure openPath(const std::string& path, Access access, int& fd) override;
  files::FileFailure createBeside(const std::string& path, int& fd, std::string& temporary) override;
  files::FileFailure readBytes(int fd, std::span<std::uint8_t> into, std::size_t& got) override;
  files::FileFailure writeBytes(int fd, std::span<const std::uint8_t> bytes) override;
  files::FileFailure syncFile(int fd) override;
  files::FileFailure closeFile(int fd) override;
  files::FileFailure renamePath(const std::string& from, const std::string& to) override;
  files::FileFailure removePath(const std::string& path) override;
  files::FileFailure lockFile(const std::string& path, int& fd) override;
};

}  // namespace leaper::platform
