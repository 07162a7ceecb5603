// The real file calls: retried on interruption, short reads and writes carried on to the whole count.
#include "platform/files/posix_file_system.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>

namespace leaper::platform::files {

using leaper::files::FileFailure;

namespace {

// What each errno value the calls can give means, in the services' kinds.
constexpr std::array<std::pair<int, FileFailure>, 24> kErrnoFailures{{
    {ENOENT, FileFailure::NotFound},
    {EIO, FileFailure::DeviceError},
    {ENOSPC, FileFailure::NoSpace},
    {EDQUOT, FileFailure::NoSpace},
    {EFBIG, FileFailure::NoSpace},
    {EROFS, FileFailure::ReadOnly},
    {ETXTBSY, FileFailure::ReadOnly},
    {EACCES, FileFailure::PermissionDenied},
    {EPERM, FileFailure::PermissionDenied},
    {ENXIO, FileFailure::NotReady},
    {ENODEV, FileFailure::NotReady},
    {ENOMEDIUM, FileFailure::NotReady},
    {ESTALE, FileFailure::NotReady},
    {EBUSY, FileFailure::NotReady},
    {EMEDIUMTYPE, FileFailure::MediaError},
    {EUCLEAN, FileFailure::MediaError},
    {EBADMSG, FileFailure::MediaError},
    {ENAMETOOLONG, FileFailure::BadName},
    {ENOTDIR, FileFailure::BadName},
    {ELOOP, FileFailure::BadName},
    {EISDIR, FileFailure::NotARegularFile},
    {EINVAL, FileFailure::NotARegularFile},
    {EMFILE, FileFailure::TooManyOpen},
    {ENFILE, FileFailure::TooManyOpen},
}};

bool isLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The path a file is written at: the path itself, or the file its links lead to, so that a link stays a link.
// Empty when a link leads nowhere (or round in a circle).
std::string writtenPath(const std::string& path) {
  if (!isLink(path)) return path;
  std::error_code error;
  const std::filesystem::path target = std::filesystem::canonical(path, error);
  return error ? std::string() : target.string();
}

int openWith(const std::string& path, int flags, int& fd) {
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? errno : 0;
}

// A temporary name is the target's name, ".new-", the making process's number, "-" and kRandomDigits
// lower-case hexadecimal digits that only this program makes.
constexpr std::size_t kRandomDigits = 16;
// A temporary file holds a score table being written, a whole number of blocks, never more than this.
constexpr off_t kLargestTemporary = 64 * 1024;
constexpr off_t kBlock = 128;
// How often a lock that another program holds is tried again.
constexpr std::chrono::milliseconds kLockRetry{100};

std::string randomDigits() {
  std::random_device source;
  std::string digits;
  while (digits.size() < kRandomDigits) digits += "0123456789abcdef"[source() & 15U];
  return digits;
}

// The process a temporary name was made by, when the name is exactly of the program's own pattern.
std::optional<pid_t> makerOf(const std::string& name, const std::string& stem) {
  if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) return std::nullopt;
  const std::string rest = name.substr(stem.size());
  const auto dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || dash > 10 || rest.size() - dash - 1 != kRandomDigits) return std::nullopt;
  if (rest.find_first_not_of("0123456789") != dash) return std::nullopt;
  if (rest.find_first_not_of("0123456789abcdef", dash + 1) != std::string::npos) return std::nullopt;
  long long pid = 0;
  for (std::size_t i = 0; i < dash; ++i) pid = pid * 10 + (rest[i] - '0');
  if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return std::nullopt;
  return static_cast<pid_t>(pid);
}

// Whether a file looks like one a save left: a regular file (not a link), a whole number of blocks, and no larger
// than a table.
bool isLeftTable(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size % kBlock == 0 &&
         st.st_size <= kLargestTemporary;
}

// Removes the temporary files that saves killed halfway through left beside `target`: those of the program's own
// name pattern whose process no longer runs and which look like a table in the making. Another run's file in the
// making, and anything else, is left alone.
void removeLeftovers(const std::string& target) {
  const std::filesystem::path path(target);
  const std::string stem = path.filename().string() + ".new-";
  std::error_code error;
  const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    const auto maker = makerOf(name, stem);
    if (!maker || *maker == ::getpid()) continue;
    if (::kill(*maker, 0) != 0 && errno == ESRCH && isLeftTable(entry.path())) std::filesystem::remove(entry.path(), error);
  }
}

// A file without any write permission is write-protected, also for a user the system would let write it: the
// save respects it instead of replacing it.
int writeProtection(const std::string& path, const struct stat& st) {
  if ((st.st_mode & 0222) == 0) return EACCES;
  return ::access(path.c_str(), W_OK) == 0 ? 0 : errno;
}

void syncFolderOf(const std::string& path) {
  const std::filesystem::path p(path);
  const std::string folder = p.has_parent_path() ? p.parent_path().string() : ".";
  int fd = -1;
  if (openWith(folder, O_RDONLY | O_DIRECTORY, fd) != 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The exclusive lock of an open file if no other holds it: 0, EWOULDBLOCK while another does, or the failure.
int lockAtOnce(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

}  // namespace

PosixFileSystem::PosixFileSystem(LockPause pause) : pause_(std::move(pause)) {
  if (!pause_) pause_ = [](std::chrono::nanoseconds length) { std::this_thread::sleep_for(length); };
}

FileFailure failureOf(int err) {
  if (err == 0) return FileFailure::None;
  for (const auto& [e, failure] : kErrnoFailures)
    if (e == err) return failure;
  return FileFailure::Other;
}

// Only a regular file is opened: a pipe would block the open, a device would never end, and a link that leads
// nowhere would make the open create a file wherever it points. The open itself never blocks, and what it
// opened is checked again, so nothing can be swapped in between. A file too large to be a table is not opened
// to be read: it is refused by its size, never by reading it.
FileFailure PosixFileSystem::openPath(const std::string& path, Access access, int& fd) {
  fd = -1;
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (!exists && isLink(path)) return FileFailure::NotARegularFile;
  if (exists && !S_ISREG(st.st_mode)) return FileFailure::NotARegularFile;
  if (access == Access::Overwrite && !exists) return FileFailure::NotFound;
  if (access == Access::Overwrite)
    if (const int err = writeProtection(path, st)) return failureOf(err);
  const int flags = access == Access::Read ? O_RDONLY : access == Access::Overwrite ? O_WRONLY : O_RDWR | O_CREAT;
  if (const int err = openWith(path, flags | O_NONBLOCK, fd)) return failureOf(err);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fd = -1;
    return FileFailure::NotARegularFile;
  }
  if (access == Access::Read && static_cast<std::uintmax_t>(st.st_size) > leaper::files::kLargestReadFile) {
    ::close(fd);
    fd = -1;
    return FileFailure::TooLarge;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (access == Access::Overwrite) overwritten_.insert(fd);
  return FileFailure::None;
}

// The new file is made beside the file the path leads to, so that a link to it stays a link; it takes the old
// file's mode (and owner, where that is allowed). Its name carries the process number and random digits, so two
// runs never write the same file, and one a killed run left is known and removed. A write-protected file is not
// replaced.
FileFailure PosixFileSystem::createBeside(const std::string& path, int& fd, std::string& temporary) {
  const std::string target = writtenPath(path);
  if (target.empty()) return FileFailure::NotARegularFile;
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) return FileFailure::NotARegularFile;
  if (replacing)
    if (const int err = writeProtection(target, old)) return failureOf(err);
  removeLeftovers(target);
  const std::string stem = target + ".new-" + std::to_string(::getpid()) + "-";
  int err = EEXIST;
  for (unsigned attempt = 0; err == EEXIST && attempt < 100; ++attempt) {
    temporary = stem + randomDigits();
    err = openWith(temporary, O_WRONLY | O_CREAT | O_EXCL, fd);
  }
  if (err != 0) return failureOf(err);
  if (replacing) {
    ::fchmod(fd, old.st_mode & 07777);
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Not allowed to give it away: the mode stays, the owner is the player.
    }
  }
  return FileFailure::None;
}

FileFailure PosixFileSystem::readBytes(int fd, std::span<std::uint8_t> into, std::size_t& got) {
  got = 0;
  while (got < into.size()) {
    const ssize_t n = ::read(fd, into.data() + got, into.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failureOf(errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return FileFailure::None;
}

FileFailure PosixFileSystem::writeBytes(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failureOf(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return FileFailure::None;
}

// An overwritten file loses its old bytes past the new ones only now, once the new ones are all in place; then
// both reach the disk.
FileFailure PosixFileSystem::syncFile(int fd) {
  if (overwritten_.contains(fd)) {
    const off_t written = ::lseek(fd, 0, SEEK_CUR);
    if (written < 0) return failureOf(errno);
    int cut = 0;
    do {
      cut = ::ftruncate(fd, written);
    } while (cut != 0 && errno == EINTR);
    if (cut != 0) return failureOf(errno);
  }
  return ::fsync(fd) == 0 ? FileFailure::None : failureOf(errno);
}

// A close that is interrupted must not be repeated on Linux: the descriptor is gone either way.
FileFailure PosixFileSystem::closeFile(int fd) {
  overwritten_.erase(fd);
  return ::close(fd) == 0 || errno == EINTR ? FileFailure::None : failureOf(errno);
}

// Onto the file a link leads to, so the link stays; the folder is synced so that the new name survives a crash.
FileFailure PosixFileSystem::renamePath(const std::string& from, const std::string& to) {
  const std::string target = writtenPath(to);
  if (target.empty()) return FileFailure::NotARegularFile;
  if (std::rename(from.c_str(), target.c_str()) != 0) return failureOf(errno);
  syncFolderOf(target);
  return FileFailure::None;
}

FileFailure PosixFileSystem::removePath(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? FileFailure::None : failureOf(errno);
}

// The lock is the file's own (flock), so that it holds in a folder that takes no new file. While another program
// holds it, the lock is tried again after each pause, and the terminal is told once what the run waits for; a
// pause that ends the run lets the file go. A save replaces the file by another: a lock taken on the old one while
// that happened is given up and taken again on the file the path names now. A file that may only be read is
// locked all the same.
FileFailure PosixFileSystem::lockFile(const std::string& path, int& fd) {
  bool told = false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    FileFailure failure = openPath(path, Access::ReadWrite, fd);
    if (failure == FileFailure::PermissionDenied || failure == FileFailure::ReadOnly) {
      if (openPath(path, Access::Read, fd) == FileFailure::None) failure = FileFailure::None;
    }
    if (failure != FileFailure::None) return failure;
    int err = 0;
    while ((err = lockAtOnce(fd)) == EWOULDBLOCK) {
      if (!told) std::fprintf(stderr, "leaper: waiting for another program to finish with %s...\n", path.c_str());
      told = true;
      try {
        pause_(kLockRetry);
      } catch (...) {
        ::close(fd);
        fd = -1;
        throw;
      }
    }
    if (err != 0) {
      ::close(fd);
      fd = -1;
      return failureOf(err);
    }
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino)
      return FileFailure::None;
    ::close(fd);
  }
  fd = -1;
  return FileFailure::NotReady;
}

}  // namespace leaper::platform::files
