// The operating system's file calls as the file services use them: the door the services call and each platform
// implements, small enough that a test can make any one of them fail. Every call returns 0 (or a count) on
// success and an errno value on failure.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace leaper::screen {

// What the calls return for a path that does not lead to a regular file: a pipe, a device, a link that leads
// nowhere. A folder gives EISDIR.
inline constexpr int kNotARegularFile = EINVAL;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  enum class Access {
    Read,       // an existing file, for reading
    ReadWrite,  // for reading and writing, created (mode 0666 less the umask) when missing
    Overwrite,  // an existing file that is not write-protected, emptied, for writing from its start
  };
  // Opens a regular file, never blocking; the descriptor goes to fd.
  virtual int openPath(const std::string& path, Access access, int& fd) = 0;
  // Creates a new, empty file beside `path` that no other run uses, for writing; its descriptor goes to fd and its
  // name to `temporary`. It takes the place of `path` through renamePath once it is complete.
  virtual int createBeside(const std::string& path, int& fd, std::string& temporary) = 0;
  // Reads up to into.size() bytes (fewer only at the end of the file); the count goes to got.
  virtual int readBytes(int fd, std::span<std::uint8_t> into, std::size_t& got) = 0;
  // Writes all the bytes or fails.
  virtual int writeBytes(int fd, std::span<const std::uint8_t> bytes) = 0;
  virtual int syncFile(int fd) = 0;
  virtual int closeFile(int fd) = 0;
  virtual int renamePath(const std::string& from, const std::string& to) = 0;
  virtual int removePath(const std::string& path) = 0;
  // Takes the exclusive lock of the file at `path` (created empty when missing), waiting while another run holds
  // it; the descriptor goes to fd, and closeFile(fd) gives the lock up. The lock is on the file the path names
  // when it is taken, even if another run replaced the file meanwhile.
  virtual int lockFile(const std::string& path, int& fd) = 0;
};

}  // namespace leaper::screen
