// The operating system's file calls as the file services use them, behind a small interface so that a test can
// make one of them fail. Every call returns 0 (or a count) on success and an errno value on failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace leaper::screen {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // open(2) with the given flags and, for a created file, mode 0666 less the umask; the descriptor goes to fd.
  virtual int openPath(const std::string& path, int flags, int& fd) = 0;
  // Reads up to into.size() bytes (fewer only at the end of the file); the count goes to got.
  virtual int readBytes(int fd, std::span<std::uint8_t> into, std::size_t& got) = 0;
  // Writes all the bytes or fails.
  virtual int writeBytes(int fd, std::span<const std::uint8_t> bytes) = 0;
  virtual int syncFile(int fd) = 0;
  virtual int closeFile(int fd) = 0;
  virtual int renamePath(const std::string& from, const std::string& to) = 0;
  virtual int removePath(const std::string& path) = 0;
};

// The real calls.
class PosixFileSystem : public FileSystem {
 public:
  int openPath(const std::string& path, int flags, int& fd) override;
  int readBytes(int fd, std::span<std::uint8_t> into, std::size_t& got) override;
  int writeBytes(int fd, std::span<const std::uint8_t> bytes) override;
  int syncFile(int fd) override;
  int closeFile(int fd) override;
  int renamePath(const std::string& from, const std::string& to) override;
  int removePath(const std::string& path) override;
};

}  // namespace leaper::screen
