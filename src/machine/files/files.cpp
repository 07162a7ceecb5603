// The table of open files, opening and closing, and the errors the file calls raise.
#include "machine/files/files.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "machine/files/open_file.hpp"
#include "machine/files/run_error.hpp"
#include "machine/machine.hpp"

namespace leaper::files {
namespace {

// What a failed call means for the game. A medium that refuses writing (read-only, no permission) is
// write-protected; a device that is absent or gone away is not ready; a medium of the wrong kind or a damaged file
// system is a media error; a full disk or quota is disk full. Names the system cannot take, and paths that lead
// to no regular file, are bad file names; running out of descriptors is too many files.
constexpr std::array<std::pair<FileFailure, ErrorCode>, 9> kFailureCodes{{
    {FileFailure::DeviceError, ErrorCode::DeviceIoError},
    {FileFailure::NoSpace, ErrorCode::DiskFull},
    {FileFailure::ReadOnly, ErrorCode::DiskWriteProtect},
    {FileFailure::PermissionDenied, ErrorCode::DiskWriteProtect},
    {FileFailure::NotReady, ErrorCode::DiskNotReady},
    {FileFailure::MediaError, ErrorCode::DiskMediaError},
    {FileFailure::BadName, ErrorCode::BadFileName},
    {FileFailure::NotARegularFile, ErrorCode::BadFileName},
    {FileFailure::TooManyOpen, ErrorCode::TooManyFiles},
}};

// A file name is used as given, in the current directory: nothing that would reach another directory, and
// nothing that names a directory.
bool isFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// A folder that takes no new file: the whole file is written over the old one at once (written over the old bytes,
// then cut to its length by the sync), which is not atomic, and the terminal is told so; a run killed halfway
// leaves the old table or the new one, never an empty file. A file that cannot be written so keeps the first
// failure.
void finishInPlace(FileSystem& fs, OpenFile& f) {
  f.pending.insert(f.pending.end(), f.block.begin(), f.block.end());
  int fd = -1;
  // A file that is not there could only have been created; one that is there refuses being written.
  if (const FileFailure refusal = fs.openPath(f.name, FileSystem::Access::Overwrite, fd); refusal != FileFailure::None)
    raiseFileError(f.inPlaceRefusal, refusal == FileFailure::NotFound ? FileCall::Create : FileCall::Write, f.name,
                   RaisePlace::FileInPlaceRefused);
  FileFailure failure = fs.writeBytes(fd, f.pending);
  FileCall call = FileCall::Write;
  if (failure == FileFailure::None) {
    failure = fs.syncFile(fd);
    call = FileCall::Finish;
  }
  const FileFailure closeFailure = fs.closeFile(fd);
  if (failure == FileFailure::None) failure = closeFailure;
  if (failure != FileFailure::None) raiseFileError(failure, call, f.name, RaisePlace::FileInPlaceFailed);
  std::fprintf(stderr, "leaper: %s: the folder takes no new file, so the file was written over in place, not "
                       "replaced atomically\n", f.name.c_str());
}

// Finishes one file that has already left its slot. Output: the byte 26, the last block whole, synced, closed
// and renamed over the target; any failure removes the new file and keeps the old one.
void finishFile(FileSystem& fs, OpenFile& f) {
  if (f.mode != FileMode::Output) {
    fs.closeFile(f.fd);  // nothing was written: a failing close loses nothing
    return;
  }
  f.block[f.length++] = kEndOfData;
  std::fill(f.block.begin() + static_cast<std::ptrdiff_t>(f.length), f.block.end(), std::uint8_t{0});
  if (f.inPlace) return finishInPlace(fs, f);
  FileFailure failure = fs.writeBytes(f.fd, f.block);
  FileCall call = FileCall::Write;
  if (failure == FileFailure::None) {
    failure = fs.syncFile(f.fd);
    call = FileCall::Finish;
  }
  const FileFailure closeFailure = fs.closeFile(f.fd);
  if (failure == FileFailure::None) failure = closeFailure;
  if (failure == FileFailure::None) failure = fs.renamePath(f.temporary, f.name);
  if (failure != FileFailure::None) {
    fs.removePath(f.temporary);
    raiseFileError(failure, call, f.name, RaisePlace::FileFinishFailed);
  }
}

}  // namespace

ErrorCode errorForFailure(FileFailure failure, FileCall call) {
  if (call == FileCall::OpenInput && failure == FileFailure::NotFound) return ErrorCode::FileNotFound;
  for (const auto& [kind, code] : kFailureCodes) {
    if (kind != failure) continue;
    // Refused reading is no write protection; of the codes there are, only the plain I/O error fits it.
    const bool reading = call == FileCall::OpenInput || call == FileCall::Read;
    return reading && code == ErrorCode::DiskWriteProtect ? ErrorCode::DeviceIoError : code;
  }
  return call == FileCall::Create ? ErrorCode::DiskFull : ErrorCode::DeviceIoError;
}

// What each kind of failure is, in words, for the terminal.
constexpr std::array<std::pair<FileFailure, const char*>, 12> kFailureWords{{
    {FileFailure::NotFound, "no such file or folder"},
    {FileFailure::NoSpace, "no space is left on the device"},
    {FileFailure::ReadOnly, "the medium is read-only"},
    {FileFailure::PermissionDenied, "permission denied"},
    {FileFailure::NotReady, "the device is not ready"},
    {FileFailure::MediaError, "the medium or its file system is damaged"},
    {FileFailure::DeviceError, "the device reported an input/output error"},
    {FileFailure::BadName, "the system cannot take the name"},
    {FileFailure::NotARegularFile, "it is not a regular file"},
    {FileFailure::TooManyOpen, "too many files are open"},
    {FileFailure::TooLarge, "it is larger than any table"},
    {FileFailure::Other, "the system refused"},
}};

// What the call was doing and why the system refused, for the terminal.
std::string reasonOf(FileFailure failure, FileCall call) {
  constexpr std::array<std::pair<FileCall, const char*>, 5> kDoing{{
      {FileCall::OpenInput, "cannot open it"},
      {FileCall::Create, "cannot create it"},
      {FileCall::Read, "cannot read it"},
      {FileCall::Write, "cannot write it"},
      {FileCall::Finish, "cannot finish writing it"},
  }};
  std::string doing = "cannot use it";
  for (const auto& [c, text] : kDoing)
    if (c == call) doing = text;
  std::string why = "the system refused";
  for (const auto& [kind, text] : kFailureWords)
    if (kind == failure) why = text;
  return doing + ": " + why;
}

void raiseFileError(FileFailure failure, FileCall call, const std::string& file, RaisePlace place) {
  throw RunError(errorForFailure(failure, call), place).about(file).because(reasonOf(failure, call));
}

void raiseTooLarge(const std::string& file) {
  throw RunError(ErrorCode::DeviceIoError, RaisePlace::FileTooLarge)
      .about(file)
      .because("the file is larger than " + std::to_string(kMaxInputBytes >> 10) + " KiB, more than any table");
}

FileTable::FileTable(FileSystem& fs) : fs_(fs) {}

// Reached only when a run did not end through endProgram: descriptors are closed and unfinished output is
// dropped.
FileTable::~FileTable() {
  for (auto& f : open_) {
    if (!f) continue;
    fs_.closeFile(f->fd);
    if (!f->temporary.empty()) fs_.removePath(f->temporary);
  }
}

FileTable::State FileTable::snapshot() const {
  State saved;
  for (std::size_t n = 0; n < open_.size(); ++n)
    if (open_[n]) saved.open[n] = *open_[n];
  return saved;
}

void FileTable::restore(const State& saved) {
  for (std::size_t n = 0; n < open_.size(); ++n)
    open_[n] = saved.open[n] ? std::make_unique<OpenFile>(*saved.open[n]) : nullptr;
}

std::unique_ptr<OpenFile>& FileTable::slot(int number) {
  if (number < 1 || number > kMaxFiles) throw RunError(ErrorCode::BadFileNumber, RaisePlace::FileNumberOutOfRange);
  return open_[static_cast<std::size_t>(number - 1)];
}

OpenFile& fileInMode(machine::Machine& m, int number, FileMode mode) {
  auto& f = m.files.slot(number);
  if (!f) throw RunError(ErrorCode::BadFileNumber, RaisePlace::FileNotOpen);
  if (f->mode != mode) throw RunError(ErrorCode::BadFileMode, RaisePlace::FileInOtherMode);
  return *f;
}

void openFile(machine::Machine& m, int number, std::string_view name, FileMode mode) {
  auto& slot = m.files.slot(number);
  if (slot) throw RunError(ErrorCode::FileAlreadyOpen, RaisePlace::FileAlreadyOpen);
  if (!isFileName(name)) throw RunError(ErrorCode::BadFileName, RaisePlace::FileNameRefused).about(std::string(name));
  FileSystem& fs = m.files.fileSystem();
  auto f = std::make_unique<OpenFile>();
  f->mode = mode;
  f->name = std::string(name);
  switch (mode) {
    case FileMode::Input:
      if (const FileFailure failure = fs.openPath(f->name, FileSystem::Access::Read, f->fd); failure != FileFailure::None) {
        if (failure == FileFailure::TooLarge) raiseTooLarge(f->name);
        raiseFileError(failure, FileCall::OpenInput, f->name, RaisePlace::FileOpenInputFailed);
      }
      break;
    case FileMode::Random:
      openRandom(fs, *f);
      break;
    case FileMode::Output:
      openOutput(fs, *f);
      break;
  }
  slot = std::move(f);
}

// Random only makes sure the file exists: a file that may be read but not written opens for reading, and its
// write protection is met only if it is ever written. A file that exists but cannot be read either raises the
// failure of reading it.
void openRandom(FileSystem& fs, OpenFile& f) {
  const FileFailure failure = fs.openPath(f.name, FileSystem::Access::ReadWrite, f.fd);
  if (failure == FileFailure::None) return;
  if (errorForFailure(failure, FileCall::Create) == ErrorCode::DiskWriteProtect) {
    const FileFailure reading = fs.openPath(f.name, FileSystem::Access::Read, f.fd);
    if (reading == FileFailure::None) return;
    if (reading != FileFailure::NotFound)
      raiseFileError(reading, FileCall::OpenInput, f.name, RaisePlace::FileRandomUnreadable);
  }
  raiseFileError(failure, FileCall::Create, f.name, RaisePlace::FileOpenRandomFailed);
}

// Output goes to a new file beside the target, renamed over it only once it is complete. When the folder refuses
// the new file, the bytes are kept and written over the target in place at the close (if the target can be
// written then).
void openOutput(FileSystem& fs, OpenFile& f) {
  const FileFailure failure = fs.createBeside(f.name, f.fd, f.temporary);
  if (failure == FileFailure::None) return;
  if (failure != FileFailure::PermissionDenied)
    raiseFileError(failure, FileCall::Create, f.name, RaisePlace::FileCreateOutputFailed);
  f.inPlace = true;
  f.inPlaceRefusal = failure;
  f.temporary.clear();
}

FileLock::FileLock(machine::Machine& m, std::string_view name) : fs_(m.files.fileSystem()) {
  const std::string path(name);
  if (!isFileName(name)) throw RunError(ErrorCode::BadFileName, RaisePlace::FileLockNameRefused).about(path);
  if (const FileFailure failure = fs_.lockFile(path, fd_); failure != FileFailure::None)
    raiseFileError(failure, FileCall::Create, path, RaisePlace::FileLockFailed);
}

FileLock::~FileLock() { fs_.closeFile(fd_); }

void closeAllFiles(machine::Machine& m) {
  std::optional<RunError> first;
  for (auto& slot : m.files.slots()) {
    if (!slot) continue;
    const std::unique_ptr<OpenFile> f = std::move(slot);
    try {
      finishFile(m.files.fileSystem(), *f);
    } catch (const RunError& error) {
      if (!first) first = error;
    }
  }
  if (first) throw *first;
}

std::optional<std::uint8_t> peekByte(FileSystem& fs, OpenFile& f) {
  if (f.ended) return std::nullopt;
  if (f.position == f.length) {
    std::size_t got = 0;
    if (const FileFailure failure = fs.readBytes(f.fd, f.block, got); failure != FileFailure::None)
      raiseFileError(failure, FileCall::Read, f.name, RaisePlace::FileReadFailed);
    f.read += got;
    if (f.read > kMaxInputBytes) raiseTooLarge(f.name);
    if (got == 0) {
      f.ended = true;
      return std::nullopt;
    }
    // A short last block is completed with zero bytes, which count as data still to be read.
    std::fill(f.block.begin() + static_cast<std::ptrdiff_t>(got), f.block.end(), std::uint8_t{0});
    f.length = f.block.size();
    f.position = 0;
  }
  const std::uint8_t b = f.block[f.position];
  if (b == kEndOfData) {
    f.ended = true;
    return std::nullopt;
  }
  return b;
}

std::optional<std::uint8_t> peekDataByte(FileSystem& fs, OpenFile& f) {
  for (;;) {
    const auto b = peekByte(fs, f);
    if (!b || *b != 0) return b;
    takeByte(f);
  }
}

void appendBytes(machine::Machine& m, int number, OpenFile& f, std::string_view bytes) {
  for (const char c : bytes) {
    f.block[f.length++] = static_cast<std::uint8_t>(c);
    if (f.length < f.block.size()) continue;
    f.length = 0;
    if (f.inPlace) {
      f.pending.insert(f.pending.end(), f.block.begin(), f.block.end());
      continue;
    }
    FileSystem& fs = m.files.fileSystem();
    if (const FileFailure failure = fs.writeBytes(f.fd, f.block); failure != FileFailure::None) {
      // The file is given up at once, so that the end of the run cannot put the incomplete one in place.
      const std::unique_ptr<OpenFile> dropped = std::move(m.files.slot(number));
      fs.closeFile(dropped->fd);
      fs.removePath(dropped->temporary);
      raiseFileError(failure, FileCall::Write, dropped->name, RaisePlace::FileWriteFailed);
    }
  }
}

}  // namespace leaper::files
