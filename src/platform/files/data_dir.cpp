// Finding the player's data folder, and creating and entering a data folder, parent by parent.
#include "platform/files/data_dir.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace leaper::platform::files {
namespace {

bool isAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

std::string cannotUse(const std::filesystem::path& dir, int error) {
  return "cannot use the data folder " + dir.string() + ": " + std::strerror(error);
}

// Each missing folder along the path, from the outermost in, made with mode 0700 (less the umask). A folder that
// exists already is left as it is; a file in the way shows when the folder is entered.
std::optional<std::string> makeFolders(const std::filesystem::path& dir) {
  std::filesystem::path prefix;
  for (const auto& part : dir) {
    prefix /= part;
    if (part.empty() || part == prefix.root_path()) continue;
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return cannotUse(dir, errno);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> playerDataDir(const char* xdgDataHome, const char* home) {
  if (isAbsolute(xdgDataHome)) return std::filesystem::path(xdgDataHome) / "leaper";
  if (isAbsolute(home)) return std::filesystem::path(home) / ".local" / "share" / "leaper";
  return std::nullopt;
}

std::optional<std::filesystem::path> playerDataDir() {
  const char* home = std::getenv("HOME");
  if (!isAbsolute(home)) {
    if (const passwd* entry = ::getpwuid(::getuid())) home = entry->pw_dir;
  }
  return playerDataDir(std::getenv("XDG_DATA_HOME"), home);
}

std::optional<std::string> enterDataDir(const std::string& dir) {
  std::filesystem::path folder = dir;
  if (dir.empty()) {
    const auto own = playerDataDir();
    if (!own) return std::string("cannot find the player's data folder: neither XDG_DATA_HOME nor HOME is set");
    folder = *own;
  }
  if (auto failure = makeFolders(folder)) return failure;
  if (::chdir(folder.c_str()) != 0) return cannotUse(folder, errno);
  return std::nullopt;
}

std::optional<std::string> checkWorkingFolder() {
  std::error_code error;
  if (!std::filesystem::current_path(error).empty() && !error) return std::nullopt;
  std::string failure = "cannot use the working folder: " + error.message();
  if (error == std::errc::no_such_file_or_directory) failure += " (it was removed); change to a folder that exists";
  return failure;
}

}  // namespace leaper::platform::files
