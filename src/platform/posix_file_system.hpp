// The file services' calls on a POSIX system.
#pragma once

#include "screen/files/file_system.hpp"

namespace leaper::platform {

// The kind of failure an errno value is (None for 0, Other for the values the calls are not known to give).
screen::FileFailure failureOf(int err);

class PosixFileSystem : public screen::FileSystem {
 public:
  screen::FileFailure openPath(const std::string& path, Access access, int& fd) override;
  screen::FileFailure createBeside(const std::string& path, int& fd, std::string& temporary) override;
  screen::FileFailure readBytes(int fd, std::span<std::uint8_t> into, std::size_t& got) override;
  screen::FileFailure writeBytes(int fd, std::span<const std::uint8_t> bytes) override;
  screen::FileFailure syncFile(int fd) override;
  screen::FileFailure closeFile(int fd) override;
  screen::FileFailure renamePath(const std::string& from, const std::string& to) override;
  screen::FileFailure removePath(const std::string& path) override;
  screen::FileFailure lockFile(const std::string& path, int& fd) override;
};

}  // namespace leaper::platform
