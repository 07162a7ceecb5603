// The real file calls with the paths a careless or hostile folder holds: only regular files are opened (without
// blocking on a pipe or spinning on a device), a link is followed to its file and stays a link, a saved file
// keeps its mode, a temporary file left by a killed save does not stand in the way, a file written over in place
// is never empty on the way, and another run's lock is waited for.
#include "platform/files/posix_file_system.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <span>
#include <string>
#include <thread>
#include <utility>

#include "machine/files/file_items.hpp"
#include "machine/files/files.hpp"
#include "machine/files/run_error.hpp"
#include "support/headless_machine.hpp"
#include "support/scratch_directory.hpp"

namespace leaper::platform::files {
namespace {

namespace fs = std::filesystem;
using leaper::files::ErrorCode;
using leaper::files::FileMode;
using testing::fileBytes;
using testing::putFileBytes;

constexpr const char* kName = "leaper.SCO";

class PosixFiles : public testing::ScratchDirectory {
 protected:
  // Opens the name in the mode and gives the run error it raised (nullopt when it opened).
  std::optional<ErrorCode> openError(FileMode mode) {
    try {
      leaper::files::openFile(hm.machine, 1, kName, mode);
    } catch (const leaper::files::RunError& e) {
      return e.code();
    }
    leaper::files::closeAllFiles(hm.machine);
    return std::nullopt;
  }
  void save(const std::string& line) {
    leaper::files::openFile(hm.machine, 1, kName, FileMode::Output);
    leaper::files::writeTextLine(hm.machine, 1, line);
    leaper::files::closeAllFiles(hm.machine);
  }
  testing::HeadlessMachine hm;
};

TEST_F(PosixFiles, OnlyARegularFileIsOpenedAndNothingIsCreatedThroughABadLink) {
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a named pipe", [] { ASSERT_EQ(::mkfifo(kName, 0600), 0); }},
      {"a folder", [] { fs::create_directory(kName); }},
      {"a link to an endless device", [] { fs::create_symlink("/dev/zero", kName); }},
      {"a dangling link", [] { fs::create_symlink("elsewhere/gone.SCO", kName); }},
      {"a link to a link to nothing", [] {
         fs::create_symlink("nothing.SCO", "middle.SCO");
         fs::create_symlink("middle.SCO", kName);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    for (const FileMode mode : {FileMode::Random, FileMode::Input}) {
      EXPECT_EQ(openError(mode), ErrorCode::BadFileName);
    }
    EXPECT_FALSE(fs::exists("elsewhere")) << "nothing is created where a link points";
    EXPECT_FALSE(fs::exists("nothing.SCO"));
    fs::remove_all(kName);
    fs::remove_all("middle.SCO");
  }
}

TEST_F(PosixFiles, ALinkToARegularFileIsReadAndStaysALinkWhenSaved) {
  fs::create_directory("keep");
  putFileBytes("keep/real.SCO", std::string(" 5 \r\nANN\r\n\x1a", 11));
  fs::create_symlink("keep/real.SCO", kName);
  EXPECT_EQ(openError(FileMode::Random), std::nullopt);
  leaper::files::openFile(hm.machine, 1, kName, FileMode::Input);
  EXPECT_EQ(leaper::files::readNumberItem(hm.machine, 1), 5.0);
  leaper::files::closeAllFiles(hm.machine);

  save("BOB");
  EXPECT_TRUE(fs::is_symlink(kName));
  EXPECT_EQ(fs::read_symlink(kName), "keep/real.SCO");
  EXPECT_EQ(fileBytes("keep/real.SCO").substr(0, 6), "BOB\r\n\x1a");
  EXPECT_EQ(testing::directoryNames("keep"), std::vector<std::string>{"real.SCO"});
  EXPECT_EQ(testing::directoryNames(), (std::vector<std::string>{"keep", kName}));
}

TEST_F(PosixFiles, ASaveKeepsTheModeOfTheFileItReplaces) {
  for (const fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                               fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read}) {
    save("ANN");
    fs::permissions(kName, mode);
    save("BOB");
    EXPECT_EQ(fs::status(kName).permissions(), mode);
  }
}

// Only a file of exactly the program's own temporary pattern, left by a process that no longer runs, and shaped
// like a table in the making is removed; a user's file that merely looks similar is not.
TEST_F(PosixFiles, ATemporaryFileOfAKilledSaveIsRemovedAndNothingElse) {
  const std::string stem = std::string(kName) + ".new-";
  const std::string digits = "0123456789abcdef";
  const std::string block(128, 'x');
  // No process has the largest pid; the first process always runs.
  const struct {
    std::string name;
    std::string bytes;
    bool removed;
  } cases[] = {
      {stem + "2147483647-" + digits, block, true},
      {stem + "2147483647-" + digits.substr(1) + "0", "", true},
      {stem + "2147483647-" + digits, std::string(2 * 128, 'x'), true},
      {stem + "1-" + digits, block, false},                                   // its process runs
      {stem + "2024-01-15", block, false},                                    // a user's dated copy
      {stem + "2147483647-0", block, false},                                  // no random part
      {stem + "2147483647-0123456789ABCDEF", block, false},                   // not the program's digits
      {stem + "2147483647-" + digits + "0", block, false},                    // one digit too many
      {stem + "2147483647-" + digits + ".bak", block, false},
      {stem + "2147483647-" + digits.substr(0, 15) + "g", block, false},
      {"my" + stem + "2147483647-" + digits, block, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    putFileBytes(c.name, c.bytes);
    save("ANN");
    EXPECT_EQ(fs::exists(c.name), !c.removed);
    fs::remove(c.name);
  }
  // The right name, but not what a save leaves: a file of another size, a link, a folder.
  const std::string dead = stem + "2147483647-" + digits;
  putFileBytes(dead, "half a table");
  save("ANN");
  EXPECT_TRUE(fs::exists(dead));
  fs::remove(dead);
  putFileBytes("target", block);
  fs::create_symlink("target", dead);
  save("ANN");
  EXPECT_TRUE(fs::is_symlink(dead));
  fs::remove(dead);
  fs::create_directory(dead);
  save("ANN");
  EXPECT_TRUE(fs::is_directory(dead));
}

TEST_F(PosixFiles, ASaveLeavesNoTemporaryFileBehind) {
  save("ANN");
  save("BOB");
  EXPECT_EQ(testing::directoryNames(), std::vector<std::string>{kName});
  EXPECT_EQ(fileBytes(kName).substr(0, 5), "BOB\r\n");
}

// A file without write permission is not replaced by a save, even where the system would let this user write
// it: the save raises write protection and leaves the file as it was.
TEST_F(PosixFiles, ASaveDoesNotReplaceAWriteProtectedFile) {
  save("ANN");
  const std::string before = fileBytes(kName);
  fs::permissions(kName, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  try {
    save("BOB");
    ADD_FAILURE() << "saved";
  } catch (const leaper::files::RunError& e) {
    EXPECT_EQ(e.code(), ErrorCode::DiskWriteProtect);
  }
  EXPECT_EQ(fileBytes(kName), before);
  EXPECT_EQ(testing::directoryNames(), std::vector<std::string>{kName});
}

// The inode a descriptor or a path leads to.
ino_t inodeOf(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? st.st_ino : 0;
}

TEST_F(PosixFiles, ALockIsHeldUntilItsDescriptorIsClosed) {
  PosixFileSystem files;
  int held = -1;
  ASSERT_EQ(files.lockFile(kName, held), leaper::files::FileFailure::None);
  EXPECT_TRUE(fs::exists(kName)) << "a missing file is created to be locked";
  const int other = ::open(kName, O_RDONLY);
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "another run cannot take it";
  files.closeFile(held);
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  ::close(other);
  // A file that may only be read is locked all the same.
  fs::permissions(kName, fs::perms::owner_read);
  EXPECT_EQ(files.lockFile(kName, held), leaper::files::FileFailure::None);
  files.closeFile(held);
}

// A run that waited for the lock while the first replaced the file ends up holding the lock of the new file.
TEST_F(PosixFiles, ALockTakenWhileTheFileWasReplacedIsTakenAgainOnTheNewFile) {
  // The file is replaced only once the second run is waiting (its first pause), however slowly its thread starts.
  std::promise<void> pausedOnce;
  bool told = false;
  PosixFileSystem files([&](std::chrono::nanoseconds length) {
    if (!std::exchange(told, true)) pausedOnce.set_value();
    std::this_thread::sleep_for(length);
  });
  int first = -1;
  ASSERT_EQ(files.lockFile(kName, first), leaper::files::FileFailure::None);
  int second = -1;
  ::testing::internal::CaptureStderr();
  std::thread waiting([&] { EXPECT_EQ(files.lockFile(kName, second), leaper::files::FileFailure::None); });
  pausedOnce.get_future().wait();
  save("NEW");  // a new file renamed over the locked one
  const ino_t replaced = inodeOf(first);
  files.closeFile(first);
  waiting.join();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "leaper: waiting for another program to finish with leaper.SCO...\n") << "said once, however long";
  struct stat named {};
  ASSERT_EQ(::stat(kName, &named), 0);
  EXPECT_EQ(inodeOf(second), named.st_ino);
  EXPECT_NE(inodeOf(second), replaced);
  files.closeFile(second);
}

// Written over in place, the file keeps its old bytes beyond the new ones until the sync cuts them: it is never
// empty, wherever the writing stops.
TEST_F(PosixFiles, AnOverwriteGoesOverTheOldBytesAndTheSyncCutsThemAway) {
  PosixFileSystem files;
  putFileBytes(kName, "OLD TABLE");
  int fd = -1;
  ASSERT_EQ(files.openPath(kName, PosixFileSystem::Access::Overwrite, fd), leaper::files::FileFailure::None);
  EXPECT_EQ(fileBytes(kName), "OLD TABLE") << "not emptied by the open";
  const std::string bytes = "NEW";
  ASSERT_EQ(files.writeBytes(fd, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())),
            leaper::files::FileFailure::None);
  EXPECT_EQ(fileBytes(kName), "NEW TABLE");
  ASSERT_EQ(files.syncFile(fd), leaper::files::FileFailure::None);
  EXPECT_EQ(fileBytes(kName), "NEW");
  ASSERT_EQ(files.closeFile(fd), leaper::files::FileFailure::None);

  // A file opened otherwise is not cut by its sync.
  ASSERT_EQ(files.openPath(kName, PosixFileSystem::Access::ReadWrite, fd), leaper::files::FileFailure::None);
  ASSERT_EQ(files.syncFile(fd), leaper::files::FileFailure::None);
  files.closeFile(fd);
  EXPECT_EQ(fileBytes(kName), "NEW");
}

// A file larger than any table is refused by its size when opened to be read, and only then.
TEST_F(PosixFiles, AFileLargerThanAnyTableIsNotOpenedToBeRead) {
  PosixFileSystem files;
  using leaper::files::FileFailure;
  for (const std::uintmax_t size : {std::uintmax_t{64 * 1024}, std::uintmax_t{64 * 1024 + 1}, std::uintmax_t{2} << 30}) {
    SCOPED_TRACE(size);
    { std::ofstream(kName, std::ios::binary | std::ios::trunc); }
    fs::resize_file(kName, size);
    int fd = -1;
    const FileFailure reading = files.openPath(kName, PosixFileSystem::Access::Read, fd);
    if (reading == FileFailure::None) files.closeFile(fd);
    EXPECT_EQ(reading, size > 64 * 1024 ? FileFailure::TooLarge : FileFailure::None);
    ASSERT_EQ(files.openPath(kName, PosixFileSystem::Access::ReadWrite, fd), FileFailure::None);
    files.closeFile(fd);
  }
}

TEST(PosixFailures, ErrnoValuesSortIntoTheServicesKinds) {
  using leaper::files::FileFailure;
  const std::pair<int, FileFailure> cases[] = {
      {0, FileFailure::None},
      {ENOENT, FileFailure::NotFound},
      {EDQUOT, FileFailure::NoSpace},
      {EROFS, FileFailure::ReadOnly},
      {EACCES, FileFailure::PermissionDenied},
      {ENOMEDIUM, FileFailure::NotReady},
      {EMEDIUMTYPE, FileFailure::MediaError},
      {EUCLEAN, FileFailure::MediaError},
      {EIO, FileFailure::DeviceError},
      {ELOOP, FileFailure::BadName},
      {EISDIR, FileFailure::NotARegularFile},
      {ENFILE, FileFailure::TooManyOpen},
      {EOVERFLOW, FileFailure::Other},
  };
  for (const auto& [err, failure] : cases) {
    SCOPED_TRACE(err);
    EXPECT_EQ(failureOf(err), failure);
  }
}

}  // namespace
}  // namespace leaper::platform::files
