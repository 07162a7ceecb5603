// Files kept in memory. An open file refers to its path, so a file renamed or removed while open is no longer
// reached through it (EBADF), which the file services never do.
#include "platform/memory_file_system.hpp"

#include <algorithm>
#include <cerrno>

namespace leaper::platform {

MemoryFileSystem::Open* MemoryFileSystem::find(int fd) {
  const auto it = open_.find(fd);
  // An entry whose path has gone stays in `open_` until it is closed, but the callers see null and
  // answer EBADF.
  if (it == open_.end() || !files_.contains(it->second.path)) return nullptr;
  return &it->second;
}

int MemoryFileSystem::openPath(const std::string& path, Access access, int& fd) {
  if (path.empty()) return ENOENT;
  if (!files_.contains(path)) {
    // Only reading needs the file to exist; other access creates it empty. A file already there
    // keeps its bytes, and the position starts at 0.
    if (access == Access::Read) return ENOENT;
    files_[path];
  }
  fd = nextFd_++;
  open_[fd] = Open{path, 0};
  return 0;
}

int MemoryFileSystem::createBeside(const std::string& path, int& fd, std::string& temporary) {
  // The counter runs on across calls, and names already in the table are passed over: if "a.new0"
  // exists, "a.new1" is tried next.
  do temporary = path + ".new" + std::to_string(nextTemporary_++);
  while (files_.contains(temporary));
  files_[temporary];
  fd = nextFd_++;
  open_[fd] = Open{temporary, 0};
  return 0;
}

int MemoryFileSystem::readBytes(int fd, std::span<std::uint8_t> into, std::size_t& got) {
  Open* file = find(fd);
  if (file == nullptr) return EBADF;
  const Bytes& bytes = files_.at(file->path);
  // The table can be changed through files(), so a position may lie past the end; it is pulled
  // back to the end here. Reading there succeeds with `got` at 0.
  const std::size_t start = std::min(file->position, bytes.size());
  got = std::min(into.size(), bytes.size() - start);
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(start), got, into.begin());
  file->position = start + got;
  return 0;
}

int MemoryFileSystem::writeBytes(int fd, std::span<const std::uint8_t> bytes) {
  Open* file = find(fd);
  if (file == nullptr) return EBADF;
  Bytes& content = files_.at(file->path);
  // The file only ever grows: writing 3 bytes at position 4 of a 10-byte file keeps its length,
  // while at position 9 it becomes 12.
  if (content.size() < file->position + bytes.size()) content.resize(file->position + bytes.size());
  std::copy(bytes.begin(), bytes.end(), content.begin() + static_cast<std::ptrdiff_t>(file->position));
  file->position += bytes.size();
  return 0;
}

int MemoryFileSystem::syncFile(int fd) { return find(fd) != nullptr ? 0 : EBADF; }

// This does not go through find, so a descriptor whose file was renamed or removed can still be
// closed.
int MemoryFileSystem::closeFile(int fd) { return open_.erase(fd) == 1 ? 0 : EBADF; }

int MemoryFileSystem::renamePath(const std::string& from, const std::string& to) {
  const auto it = files_.find(from);
  if (it == files_.end()) return ENOENT;
  if (from == to) return 0;
  // The bytes are moved out first because the erase ends the iterator's life. A file already at
  // `to` is replaced, and descriptors open on that path then reach the new bytes.
  Bytes bytes = std::move(it->second);
  files_.erase(it);
  files_[to] = std::move(bytes);
  return 0;
}

int MemoryFileSystem::removePath(const std::string& path) { return files_.erase(path) == 1 ? 0 : ENOENT; }

}  // namespace leaper::platform
