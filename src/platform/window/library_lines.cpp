// Holding back the libraries' lines on standard error.
#include "platform/window/library_lines.hpp"

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>

namespace leaper::platform::window {
namespace {

// Writes all of `bytes`, as far as the descriptor takes them.
void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string readAll(int fd) {
  std::string bytes;
  // Writing through the redirected descriptor moved the offset it shares with this one to the end,
  // so reading starts with a rewind.
  if (::lseek(fd, 0, SEEK_SET) != 0) return bytes;
  char block[4096];
  for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;) bytes.append(block, static_cast<std::size_t>(n));
  return bytes;
}

// An unnamed file in the temporary folder, gone once closed.
int scratchFile() {
  const char* dir = std::getenv("TMPDIR");
  // O_TMPFILE takes a directory, not a file name; an unset or empty TMPDIR means /tmp.
  int fd = ::open(dir && *dir ? dir : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::FILE* f = std::tmpfile();
    if (f == nullptr) return -1;
    // fclose closes the stream's own descriptor; the duplicate keeps the file alive.
    fd = ::dup(::fileno(f));
    std::fclose(f);
  }
  return fd;
}

}  // namespace

bool isAlsaLine(std::string_view line) { return line.starts_with("ALSA lib "); }

std::string programLines(std::string_view written, LibraryLineTest isLibrarys) {
  std::string kept;
  if (isLibrarys == nullptr) return kept;
  while (!written.empty()) {
    const std::size_t end = written.find('\n');
    // The line keeps its newline, so each pass consumes at least one character: "a\nb" gives
    // "a\n", then "b".
    const std::string_view line = written.substr(0, end == std::string_view::npos ? written.size() : end + 1);
    if (!isLibrarys(line)) kept.append(line);
    written.remove_prefix(line.size());
  }
  return kept;
}

HeldLibraryLines::HeldLibraryLines(bool passThrough, LibraryLineTest isLibrarys, int fd)
    : fd_(fd), isLibrarys_(isLibrarys) {
  if (passThrough) return;
  scratch_ = scratchFile();
  if (scratch_ < 0) return;
  // Text buffered before the hold must reach the real descriptor, not the scratch file.
  std::fflush(stderr);
  saved_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (saved_ < 0 || ::dup2(scratch_, fd_) < 0) {
    if (saved_ >= 0) ::close(saved_);
    ::close(scratch_);
    // A negative saved_ tells the destructor that nothing is held.
    saved_ = scratch_ = -1;
  }
}

HeldLibraryLines::~HeldLibraryLines() {
  if (saved_ < 0) return;
  // Flushed while still redirected, so that buffered lines are filtered too.
  std::fflush(stderr);
  ::dup2(saved_, fd_);
  ::close(saved_);
  // Only after the descriptor is restored, or the kept lines would go back into the scratch file.
  writeAll(fd_, programLines(readAll(scratch_), isLibrarys_));
  ::close(scratch_);
}

}  // namespace leaper::platform::window
