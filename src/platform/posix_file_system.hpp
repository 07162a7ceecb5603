// The file services' calls on a POSIX system.
#pragma once

#include "screen/files/file_system.hpp"

namespace leaper::platform {

class PosixFileSystem : public screen::FileSystem {
 public:
  int openPath(const std::string& path, Access access, int& fd) override;
  int createBeside(const std::string& path, int& fd, std::string& temporary) override;
  int readBytes(int fd, std::span<std::uint8_t> into, std::size_t& got) override;
  int writeBytes(int fd, std::span<const std::uint8_t> bytes) override;
  int syncFile(int fd) override;
  int closeFile(int fd) override;
  int renamePath(const std::string& from, const std::string& to) override;
  int removePath(const std::string& path) override;
  int lockFile(const std::string& path, int& fd) override;
};

}  // namespace leaper::platform
