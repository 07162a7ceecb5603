// The real file calls: retried on interruption, short reads and writes carried on to the whole count.
#include "platform/posix_file_system.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace leaper::platform {

namespace {

int openWith(const std::string& path, int flags, int& fd) {
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? errno : 0;
}

}  // namespace

int PosixFileSystem::openPath(const std::string& path, Access access, int& fd) {
  return openWith(path, access == Access::Read ? O_RDONLY : O_RDWR | O_CREAT, fd);
}

// The name carries the process number, so two runs in one folder never write the same file; a name left by a
// run that was killed is passed over.
int PosixFileSystem::createBeside(const std::string& path, int& fd, std::string& temporary) {
  const std::string stem = path + ".new-" + std::to_string(::getpid()) + "-";
  for (int attempt = 0;; ++attempt) {
    temporary = stem + std::to_string(attempt);
    const int err = openWith(temporary, O_WRONLY | O_CREAT | O_EXCL, fd);
    if (err != EEXIST || attempt == 99) return err;
  }
}

int PosixFileSystem::readBytes(int fd, std::span<std::uint8_t> into, std::size_t& got) {
  got = 0;
  while (got < into.size()) {
    const ssize_t n = ::read(fd, into.data() + got, into.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

int PosixFileSystem::writeBytes(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int PosixFileSystem::syncFile(int fd) { return ::fsync(fd) == 0 ? 0 : errno; }

// A close that is interrupted must not be repeated on Linux: the descriptor is gone either way.
int PosixFileSystem::closeFile(int fd) { return ::close(fd) == 0 || errno == EINTR ? 0 : errno; }

int PosixFileSystem::renamePath(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int PosixFileSystem::removePath(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

}  // namespace leaper::platform
