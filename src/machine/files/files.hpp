// Numbered files in 128-byte blocks: the table of open files, opening and closing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/files/file_system.hpp"

namespace leaper::machine {
class Machine;
}

namespace leaper::files {

enum class FileMode { Input, Output, Random };

// Files move in blocks of this many bytes; a file written here is always a whole number of them.
inline constexpr std::size_t kFileBlockSize = 128;
// The byte that ends the data in a file.
inline constexpr unsigned char kEndOfData = 26;

// One open file: its mode, its descriptor and its block buffer.
struct OpenFile {
  FileMode mode = FileMode::Input;
  int fd = -1;
  std::string name;       // the name as opened
  std::string temporary;  // Output: the file being written, renamed over `name` on close

  // The current block: reading, `length` bytes of which `position` have been used; writing, `length` bytes
  // collected.
  std::array<std::uint8_t, kFileBlockSize> block{};
  std::size_t length = 0;
  std::size_t position = 0;
  // Reading: the byte 26 or the end of the last block has been met.
  bool ended = false;
  // Reading: the bytes read so far, which may not pass kMaxInputBytes.
  std::size_t read = 0;
  // Output in a folder that refused the new file: the blocks are kept here and written over the file at the
  // close; inPlaceRefusal is how the folder refused.
  bool inPlace = false;
  FileFailure inPlaceRefusal = FileFailure::None;
  std::vector<std::uint8_t> pending;
  friend bool operator==(const OpenFile&, const OpenFile&) = default;
};

// The open files (the game uses only number 1). Numbers run from 1 to kMaxFiles; any other is a bad file number.
class FileTable {
 public:
  static constexpr int kMaxFiles = 3;

  explicit FileTable(FileSystem& fs);
  ~FileTable();  // drops unfinished output: the file it would replace stays as it was
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  // The file calls the table was built with; it does not own them.
  FileSystem& fileSystem() { return fs_; }

  // The slot of a file number; Bad file number outside 1 ... kMaxFiles.
  std::unique_ptr<OpenFile>& slot(int number);
  std::array<std::unique_ptr<OpenFile>, kMaxFiles>& slots() { return open_; }

  // What a snapshot of the table holds: each number's open file, as a value. Its descriptor is the file
  // system's, so a restored table means what it did only on the file system as it stood at the save, put back
  // with it by its owner (the in-memory one can be; a disk cannot).
  struct State {
    std::array<std::optional<OpenFile>, kMaxFiles> open;
    friend bool operator==(const State&, const State&) = default;
  };
  State snapshot() const;
  // Puts the saved files in place of the open ones, which are let go without a call to the file system: their
  // descriptors went back with it.
  void restore(const State& saved);

 private:
  // The door the table calls, not state of its own.
  FileSystem& fs_;
  std::array<std::unique_ptr<OpenFile>, kMaxFiles> open_;
};

void openFile(machine::Machine& m, int number, std::string_view name, FileMode mode);
void closeAllFiles(machine::Machine& m);

// The exclusive lock of a file, held for as long as this lives, so that two runs never read and replace the file
// at once: a second run waits until the first gives it up. The file is created empty when missing; a file that
// cannot be locked raises the run error of one that cannot be created.
class FileLock {
 public:
  FileLock(machine::Machine& m, std::string_view name);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  FileSystem& fs_;
  int fd_ = -1;
};

}  // namespace leaper::files
