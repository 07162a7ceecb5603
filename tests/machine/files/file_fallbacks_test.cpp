// What the file services do where the folder or the file refuses part of the work: a table that may only be read
// is still played with, a folder that takes no new file gets the table written in place, and a file far larger
// than any table is refused before it is read for long. Each failure's report on the terminal says why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "platform/headless/headless_platform.hpp"
#include "machine/files/file_system.hpp"
#include "platform/files/posix_file_system.hpp"
#include "machine/devices.hpp"
#include "machine/files/file_items.hpp"
#include "machine/files/files.hpp"
#include "machine/files/run_error.hpp"
#include "machine/machine.hpp"
#include "support/scratch_directory.hpp"

namespace leaper::files {
namespace {

using testing::fileBytes;
using testing::putFileBytes;

constexpr const char* kName = "leaper.SCO";

// The real calls, with opening for writing, or for reading, or creating a file beside, refused.
class RefusingFileSystem : public platform::files::PosixFileSystem {
 public:
  FileFailure refuseWriting = FileFailure::None, refuseReading = FileFailure::None, refuseCreating = FileFailure::None;
  FileFailure openPath(const std::string& path, Access access, int& fd) override {
    if (access == Access::ReadWrite && refuseWriting != FileFailure::None) return refuseWriting;
    if (access == Access::Read && refuseReading != FileFailure::None) return refuseReading;
    return PosixFileSystem::openPath(path, access, fd);
  }
  FileFailure createBeside(const std::string& path, int& fd, std::string& temporary) override {
    return refuseCreating != FileFailure::None ? refuseCreating : PosixFileSystem::createBeside(path, fd, temporary);
  }
};

class FileFallbacks : public testing::ScratchDirectory {
 protected:
  machine::Devices devices;
  RefusingFileSystem fs;
  platform::headless::HeadlessPlatform platform{devices, {}};
  machine::Machine m{platform, devices, fs};

  std::optional<RunError> failureOf(FileMode mode, const std::string& text = "NEW") {
    try {
      openFile(m, 1, kName, mode);
      if (mode == FileMode::Output) writeTextLine(m, 1, text);
      closeAllFiles(m);
    } catch (const RunError& e) {
      closeAllFiles(m);
      return e;
    }
    return std::nullopt;
  }
};

TEST_F(FileFallbacks, ARandomOpenOfAFileThatMayOnlyBeReadSucceeds) {
  const struct {
    const char* what;
    bool exists;
    FileFailure writing, reading;
    std::optional<ErrorCode> code;
    std::string reason;
  } cases[] = {
      {"write-protected", true, FileFailure::PermissionDenied, FileFailure::None, std::nullopt, ""},
      {"on a read-only medium", true, FileFailure::ReadOnly, FileFailure::None, std::nullopt, ""},
      {"missing, in a folder that takes no new file", false, FileFailure::PermissionDenied, FileFailure::None,
       ErrorCode::DiskWriteProtect, "cannot create it: permission denied"},
      {"neither readable nor writable", true, FileFailure::PermissionDenied, FileFailure::PermissionDenied,
       ErrorCode::DeviceIoError, "cannot open it: permission denied"},
      {"full", true, FileFailure::NoSpace, FileFailure::None, ErrorCode::DiskFull,
       "cannot create it: no space is left on the device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(kName);
    if (c.exists) putFileBytes(kName, "OLD");
    fs.refuseWriting = c.writing;
    fs.refuseReading = c.reading;
    const auto failure = failureOf(FileMode::Random);
    EXPECT_EQ(failure ? std::optional(failure->code()) : std::nullopt, c.code);
    if (failure) {
      EXPECT_EQ(failure->file(), kName);
      EXPECT_EQ(failure->reason(), c.reason);
    }
    EXPECT_EQ(std::filesystem::exists(kName), c.exists);
  }
}

TEST_F(FileFallbacks, AFolderThatTakesNoNewFileGetsTheFileWrittenInPlace) {
  putFileBytes(kName, std::string(300, 'O'));
  fs.refuseCreating = FileFailure::PermissionDenied;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(failureOf(FileMode::Output, std::string(130, 'N')), std::nullopt);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "leaper: leaper.SCO: the folder takes no new file, so the file was written over in place, not replaced "
            "atomically\n");
  std::string expected = std::string(130, 'N') + "\r\n\x1a";
  expected.resize(256, '\0');
  EXPECT_EQ(fileBytes(kName), expected) << "written whole, the old bytes gone";
  EXPECT_EQ(testing::directoryNames(), std::vector<std::string>{kName});

  // A file that is itself write-protected stays as it was.
  std::filesystem::permissions(kName, std::filesystem::perms::owner_read);
  const auto failure = failureOf(FileMode::Output);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code(), ErrorCode::DiskWriteProtect);
  EXPECT_EQ(fileBytes(kName), expected);
}

// A save written in place that is killed at any moment leaves the old table or the new one, never an empty or a
// mixed one: the new bytes go over the old ones, and only then is the file cut to their length. A child process
// saves two tables of different lengths over each other without end until it is killed.
TEST_F(FileFallbacks, AFileWrittenInPlaceHoldsTheOldOrTheNewTableWhereverTheSaveIsKilled) {
  const std::string shortText(100, 'S'), longText(300, 'L');
  // What a table file reads as: its data, up to the end byte.
  const auto dataOf = [](const std::string& bytes) { return bytes.substr(0, bytes.find('\x1a')); };
  const std::string shortData = shortText + "\r\n", longData = longText + "\r\n";
  putFileBytes(kName, "old");
  fs.refuseCreating = FileFailure::PermissionDenied;
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(failureOf(FileMode::Output, longText), std::nullopt);
  ::testing::internal::GetCapturedStderr();
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> microseconds(0, 20000);
  for (int kill = 0; kill < 300; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, STDERR_FILENO);
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (std::chrono::steady_clock::now() < giveUp) {
        failureOf(FileMode::Output, shortText);
        failureOf(FileMode::Output, longText);
      }
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string bytes = fileBytes(kName);
    const std::string data = dataOf(bytes);
    ASSERT_TRUE(data == shortData || data == longData) << "after kill " << kill << ": " << bytes.size() << " bytes";
  }
  EXPECT_EQ(testing::directoryNames(), std::vector<std::string>{kName});
}

// By its size when it is opened, or at the read that passes the limit when it grows while it is read: never by
// reading it for long.
TEST_F(FileFallbacks, AFileLargerThanAnyTableIsRefusedWhenRead) {
  constexpr std::size_t kLimit = 64 * 1024;
  const struct {
    std::size_t size;
    std::size_t addedOnceOpen;
    bool refused;
  } cases[] = {
      {kLimit, 0, false},
      {kLimit + 1, 0, true},
      {kLimit, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " + " + std::to_string(c.addedOnceOpen));
    putFileBytes(kName, std::string(c.size, '\0'));
    std::optional<RunError> failure;
    try {
      openFile(m, 1, kName, FileMode::Input);
      std::filesystem::resize_file(kName, c.size + c.addedOnceOpen);
      while (!endOfFile(m, 1)) readLineItem(m, 1);
    } catch (const RunError& e) {
      failure = e;
    }
    closeAllFiles(m);
    ASSERT_TRUE(failure);
    EXPECT_EQ(std::filesystem::file_size(kName), c.size + c.addedOnceOpen);
    if (!c.refused) {
      EXPECT_EQ(failure->code(), ErrorCode::InputPastEnd) << "zeros are data that holds no line";
      continue;
    }
    EXPECT_EQ(failure->code(), ErrorCode::DeviceIoError);
    EXPECT_EQ(failure->file(), kName);
    EXPECT_EQ(failure->reason(), "the file is larger than 64 KiB, more than any table");
  }
}

}  // namespace
}  // namespace leaper::files
