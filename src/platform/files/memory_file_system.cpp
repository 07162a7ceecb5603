// Files kept in memory. An open file refers to its path, so a file renamed or removed while open is no longer
// reached through it, which the file services never do.
#include "platform/files/memory_file_system.hpp"

#include <algorithm>

namespace leaper::platform::files {

using leaper::files::FileFailure;

// Gives the entry only while its path is still in the file table, so callers can use `files.at` on
// that path without it throwing. The pointer refers into the map and is good until that descriptor
// is closed or the state restored.
MemoryFileSystem::Open* MemoryFileSystem::find(int fd) {
  const auto it = state_.open.find(fd);
  if (it == state_.open.end() || !state_.files.contains(it->second.path)) return nullptr;
  return &it->second;
}

FileFailure MemoryFileSystem::openPath(const std::string& path, Access access, int& fd) {
  if (path.empty()) return FileFailure::NotFound;
  if (!state_.files.contains(path)) {
    if (access != Access::ReadWrite) return FileFailure::NotFound;
    // Indexing the map is what creates the file, with no bytes.
    state_.files[path];
  }
  // Checked before a number is taken, so a refused open leaves no descriptor behind.
  if (access == Access::Read && state_.files.at(path).size() > leaper::files::kLargestReadFile)
    return FileFailure::TooLarge;
  fd = state_.nextFd++;
  state_.open[fd] = Open{path, 0, access == Access::Overwrite};
  return FileFailure::None;
}

FileFailure MemoryFileSystem::createBeside(const std::string& path, int& fd, std::string& temporary) {
  // The counter moves on past names already taken: with `a.new0` present and the counter at 0, `a`
  // gets `a.new1`.
  do temporary = path + ".new" + std::to_string(state_.nextTemporary++);
  while (state_.files.contains(temporary));
  state_.files[temporary];
  fd = state_.nextFd++;
  state_.open[fd] = Open{temporary, 0};
  return FileFailure::None;
}

FileFailure MemoryFileSystem::readBytes(int fd, std::span<std::uint8_t> into, std::size_t& got) {
  Open* file = find(fd);
  if (file == nullptr) return FileFailure::Other;
  const Bytes& bytes = state_.files.at(file->path);
  // Another descriptor may have cut the file below this position; without the clamp the
  // subtraction below would wrap. At position 8 of 10 bytes, a request for 5 gets 2.
  const std::size_t start = std::min(file->position, bytes.size());
  got = std::min(into.size(), bytes.size() - start);
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(start), got, into.begin());
  file->position = start + got;
  return FileFailure::None;
}

FileFailure MemoryFileSystem::writeBytes(int fd, std::span<const std::uint8_t> bytes) {
  Open* file = find(fd);
  if (file == nullptr) return FileFailure::Other;
  Bytes& content = state_.files.at(file->path);
  // Only ever grows the file: 4 bytes written at position 3 of a 5-byte file make it 7, while a
  // shorter write keeps the old tail.
  if (content.size() < file->position + bytes.size()) content.resize(file->position + bytes.size());
  std::copy(bytes.begin(), bytes.end(), content.begin() + static_cast<std::ptrdiff_t>(file->position));
  file->position += bytes.size();
  return FileFailure::None;
}

FileFailure MemoryFileSystem::syncFile(int fd) {
  const Open* file = find(fd);
  if (file == nullptr) return FileFailure::Other;
  // A 100-byte file overwritten with 30 bytes stays at 100 until this cut.
  if (file->overwrite) state_.files.at(file->path).resize(file->position);
  return FileFailure::None;
}

FileFailure MemoryFileSystem::closeFile(int fd) {
  // Goes by the number alone, not through `find`, so a descriptor whose file is gone can still be
  // closed.
  return state_.open.erase(fd) == 1 ? FileFailure::None : FileFailure::Other;
}

FileFailure MemoryFileSystem::renamePath(const std::string& from, const std::string& to) {
  const auto it = state_.files.find(from);
  if (it == state_.files.end()) return FileFailure::NotFound;
  if (from == to) return FileFailure::None;
  // Taken out before the erase destroys the entry; whatever `to` held is replaced.
  Bytes bytes = std::move(it->second);
  state_.files.erase(it);
  state_.files[to] = std::move(bytes);
  return FileFailure::None;
}

FileFailure MemoryFileSystem::removePath(const std::string& path) {
  return state_.files.erase(path) == 1 ? FileFailure::None : FileFailure::NotFound;
}

// One memory belongs to one run: nobody else can hold the lock, so taking it only makes sure the file exists.
FileFailure MemoryFileSystem::lockFile(const std::string& path, int& fd) {
  return openPath(path, Access::ReadWrite, fd);
}

}  // namespace leaper::platform::files
