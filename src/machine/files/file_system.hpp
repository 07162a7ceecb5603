// The operating system's file calls as the file services use them: the door the services call and each platform
// implements, small enough that a test can make any one of them fail. Every call says how it failed, in the
// services' own kinds of failure, or that it did not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace leaper::files {

// How a file call failed. A platform sorts its own system's failures into these; the file services turn each
// into the run error the game reports.
enum class FileFailure : std::uint8_t {
  None,              // the call succeeded
  NotFound,          // nothing at the path
  NoSpace,           // the disk or the quota is full, or the file would grow too large
  ReadOnly,          // the medium takes no writing: a read-only mount, a program's file while it runs
  PermissionDenied,  // the player may not do this with the file
  NotReady,          // the device is absent, gone away or busy
  MediaError,        // a medium of the wrong kind, a damaged file system or record
  DeviceError,       // the device reported an input/output error
  BadName,           // a name the system cannot take: too long, through a non-folder, a circle of links
  NotARegularFile,   // a folder, a pipe, a device, a link that leads nowhere
  TooManyOpen,       // no file can be opened until another is closed
  TooLarge,          // a file larger than any the services read (kLargestReadFile), refused when opened to read
  Other,             // anything else
};

// The largest file the services read: far more than any table the game writes (ten names of 255 characters), so
// that a huge or sparse file ends the run at once instead of being read for minutes.
inline constexpr std::size_t kLargestReadFile = 64 * 1024;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  enum class Access {
    Read,       // an existing file, for reading
    ReadWrite,  // for reading and writing, created (mode 0666 less the umask) when missing
    // An existing file that is not write-protected, for writing from its start over the bytes it holds, which stay
    // until the sync: a file is never empty while it is rewritten, even if the run ends halfway.
    Overwrite,
  };
  // Opens a regular file, never blocking; the descriptor goes to fd. A file larger than kLargestReadFile is not
  // opened to Read.
  virtual FileFailure openPath(const std::string& path, Access access, int& fd) = 0;
  // Creates a new, empty file beside `path` that no other run uses, for writing; its descriptor goes to fd and its
  // name to `temporary`. It takes the place of `path` through renamePath once it is complete.
  virtual FileFailure createBeside(const std::string& path, int& fd, std::string& temporary) = 0;
  // Reads up to into.size() bytes (fewer only at the end of the file); the count goes to got.
  virtual FileFailure readBytes(int fd, std::span<std::uint8_t> into, std::size_t& got) = 0;
  // Writes all the bytes or fails.
  virtual FileFailure writeBytes(int fd, std::span<const std::uint8_t> bytes) = 0;
  // Makes what was written durable; a file opened to Overwrite is first cut to the bytes written over it.
  virtual FileFailure syncFile(int fd) = 0;
  virtual FileFailure closeFile(int fd) = 0;
  virtual FileFailure renamePath(const std::string& from, const std::string& to) = 0;
  virtual FileFailure removePath(const std::string& path) = 0;
  // Takes the exclusive lock of the file at `path` (created empty when missing), waiting while another run holds
  // it; the descriptor goes to fd, and closeFile(fd) gives the lock up. The lock is on the file the path names
  // when it is taken, even if another run replaced the file meanwhile.
  virtual FileFailure lockFile(const std::string& path, int& fd) = 0;
};

}  // namespace leaper::files
