// Numbered files in 128-byte blocks: the table of open files, opening and closing.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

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

struct OpenFile;  // one open file's state (open_file.hpp)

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

 private:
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
