// Comparing files by identity and checking that an output can be written, without creating anything.
#include "platform/output_check.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace leaper::platform {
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

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  const bool hasA = ::stat(a.c_str(), &sa) == 0, hasB = ::stat(b.c_str(), &sb) == 0;
  if (hasA && hasB) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (hasA != hasB) return false;
  return resolvedPath(a) == resolvedPath(b);
}

std::optional<std::string> clashAmong(const std::vector<NamedFile>& files) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t k = 0; k < i; ++k) {
      const NamedFile& later = files[i];
      const NamedFile& earlier = files[k];
      if (!later.output && !earlier.output) continue;
      if (later.role == earlier.role || !sameFile(later.path, earlier.path)) continue;
      const NamedFile& output = later.output ? later : earlier;
      const NamedFile& other = later.output ? earlier : later;
      return output.role + " " + output.path + " is the same file as " + other.role + " " + other.path +
             ": the run would write over it";
    }
  }
  return std::nullopt;
}

std::optional<std::string> cannotWrite(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return std::string("it is a directory");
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

}  // namespace leaper::platform
