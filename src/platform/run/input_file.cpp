// Reading an input file whole, within a limit.
#include "platform/run/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace leaper::platform::run {
namespace {

// Closes the descriptor on every way out of the reader, exceptions included. Copying is deleted
// because two owners would close the same number twice.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

[[noreturn]] void fail(int error) { throw InputFileError(false, std::strerror(error)); }

}  // namespace

std::string readInputFile(const std::string& path, std::size_t limit) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) fail(errno);
  const Descriptor file(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) fail(errno);
  // A directory opens read-only without an error, so it is turned away here before any read.
  if (S_ISDIR(st.st_mode)) throw InputFileError(false, "it is a directory");
  // Opened without waiting for a writer; reading waits for data again, as a pipe's reader expects.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string bytes;
  std::vector<char> chunk(64 * 1024);
  for (;;) {
    // A read may give less than a full chunk, as pipes often do; only 0 means the end.
    const ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    if (n == 0) return bytes;
    // Checked before appending, so the result never exceeds the limit. With a limit of 100000,
    // chunks of 65536 and 34464 bytes are accepted, and one more byte throws.
    if (bytes.size() + static_cast<std::size_t>(n) > limit) throw InputFileError(true, "larger than the limit");
    bytes.append(chunk.data(), static_cast<std::size_t>(n));
  }
}

}  // namespace leaper::platform::run
