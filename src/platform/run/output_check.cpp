// Comparing files by identity, checking that an output can be written (without creating anything), and opening one
// without waiting.
#include "platform/run/output_check.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

namespace leaper::platform::run {
namespace {

namespace fs = std::filesystem;

// The path a file that does not exist yet would be created at: links followed, even one that leads nowhere
// (writing through it creates its target), then made absolute and plain.
fs::path resolvedPath(const fs::path& path) {
  fs::path p = fs::absolute(path);
  std::error_code error;
  for (int links = 0; links < 40 && fs::is_symlink(fs::symlink_status(p, error)); ++links) {
    const fs::path target = fs::read_symlink(p, error);
    if (error) break;
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  const fs::path plain = fs::weakly_canonical(p, error);
  return error ? p.lexically_normal() : plain;
}

// The folder a new file would be made in, and the same as the command line wrote it, for messages.
std::string folderOf(const std::string& path) { return resolvedPath(path).parent_path().string(); }
std::string writtenFolderOf(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

// What a file is known by: its device and inode when it exists, else the path it would be made at.
std::string identityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return "inode " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  return "path " + resolvedPath(path).string();
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) { return identityOf(a) == identityOf(b); }

std::optional<std::string> clashAmong(const std::vector<NamedFile>& files) {
  // The files met so far, by identity: for each, its first input and its first output.
  struct Seen {
    const NamedFile* input = nullptr;
    const NamedFile* output = nullptr;
  };
  std::map<std::string, Seen> seen;
  const auto groupOf = [](const NamedFile& f) { return f.group.empty() ? f.role : f.group; };
  const auto clash = [](const NamedFile& output, const NamedFile& other) {
    return output.role + " " + output.path + " is the same file as " + other.role + " " + other.path +
           ": the run would write over it";
  };
  for (const NamedFile& file : files) {
    Seen& earlier = seen[identityOf(file.path)];
    if (file.output) {
      if (earlier.input) return clash(file, *earlier.input);
      if (earlier.output && groupOf(*earlier.output) != groupOf(file)) return clash(file, *earlier.output);
      if (!earlier.output) earlier.output = &file;
    } else {
      if (earlier.output) return clash(*earlier.output, file);
      if (!earlier.input) earlier.input = &file;
    }
  }
  return std::nullopt;
}

std::optional<std::string> notAnOutput(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return std::nullopt;
  if (S_ISDIR(st.st_mode)) return std::string("it is a directory");
  if (S_ISFIFO(st.st_mode)) return std::string("it is a FIFO (a named pipe), not a regular file");
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return std::string("it is a device, not a regular file");
  if (S_ISSOCK(st.st_mode)) return std::string("it is a socket, not a regular file");
  return std::string("it is not a regular file");
}

std::FILE* openOutputFile(const std::string& path) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return file;
}

std::optional<std::string> cannotWrite(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (auto why = notAnOutput(path)) return why;
    if (::access(path.c_str(), W_OK) != 0) return std::string(std::strerror(errno));
    return std::nullopt;
  }
  const std::string folder = folderOf(path);
  const std::string written = writtenFolderOf(path);
  struct stat fst {};
  if (::stat(folder.c_str(), &fst) != 0) return "the folder " + written + " cannot be used: " + std::strerror(errno);
  if (!S_ISDIR(fst.st_mode)) return "the folder " + written + " is not a directory";
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return "the folder " + written + " takes no new file: " + std::strerror(errno);
  return std::nullopt;
}

}  // namespace leaper::platform::run
