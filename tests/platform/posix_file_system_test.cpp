// The real file calls with the paths a careless or hostile folder holds: only regular files are opened (without
// blocking on a pipe or spinning on a device), a link is followed to its file and stays a link, a saved file
// keeps its mode, and a temporary file left by a killed save does not stand in the way.
#include "platform/posix_file_system.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "screen/files/file_items.hpp"
#include "screen/files/files.hpp"
#include "screen/files/run_error.hpp"
#include "support/headless_machine.hpp"
#include "support/scratch_directory.hpp"

namespace leaper::platform {
namespace {

namespace fs = std::filesystem;
using screen::ErrorCode;
using screen::FileMode;
using testing::fileBytes;
using testing::putFileBytes;

constexpr const char* kName = "leaper.SCO";

class PosixFiles : public testing::ScratchDirectory {
 protected:
  // Opens the name in the mode and gives the run error it raised (nullopt when it opened).
  std::optional<ErrorCode> openError(FileMode mode) {
    // A refused open arrives as a thrown RunError, whose code is handed back so that a test can
    // compare it with the expected one. Other exceptions pass through and fail the test.
    try {
      screen::openFile(hm.machine, 1, kName, mode);
    } catch (const screen::RunError& e) {
      return e.code();
    }
    // Frees file number 1, which every open in this fixture uses.
    screen::closeAllFiles(hm.machine);
    return std::nullopt;
  }
  // Replaces the whole file with one line, going through the same services as the game, so a test
  // sees what a save does to links, modes and neighbouring files.
  void save(const std::string& line) {
    screen::openFile(hm.machine, 1, kName, FileMode::Output);
    screen::writeTextLine(hm.machine, 1, line);
    screen::closeAllFiles(hm.machine);
  }
  // gtest builds a new fixture object for each test, so no open file number carries over from one
  // to the next.
  testing::HeadlessMachine hm;
};

TEST_F(PosixFiles, OnlyARegularFileIsOpenedAndNothingIsCreatedThroughABadLink) {
  struct Case {
    const char* what;
    // Returns void because gtest's ASSERT macros need that. A failed ASSERT leaves only this
    // function, not the test that called it.
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a named pipe", [] { ASSERT_EQ(::mkfifo(kName, 0600), 0); }},
      {"a folder", [] { fs::create_directory(kName); }},
      {"a link to an endless device", [] { fs::create_symlink("/dev/zero", kName); }},
      {"a dangling link", [] { fs::create_symlink("elsewhere/gone.SCO", kName); }},
      {"a link to a link to nothing", [] {
         // A link may be made before its target exists, so the chain runs from kName to middle.SCO
         // to a name that is never created.
         fs::create_symlink("nothing.SCO", "middle.SCO");
         fs::create_symlink("middle.SCO", kName);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    for (const FileMode mode : {FileMode::Random, FileMode::Input}) {
      // Nothing ever opens the other end of the pipe, so an open that waited for a writer would
      // hang here rather than fail.
      EXPECT_EQ(openError(mode), ErrorCode::BadFileName);
    }
    EXPECT_FALSE(fs::exists("elsewhere")) << "nothing is created where a link points";
    EXPECT_FALSE(fs::exists("nothing.SCO"));
    // remove_all deletes a link itself and not what it points to, so /dev/zero is not touched. It
    // also accepts a missing name, which middle.SCO is in all cases but the last.
    fs::remove_all(kName);
    fs::remove_all("middle.SCO");
  }
}

TEST_F(PosixFiles, ALinkToARegularFileIsReadAndStaysALinkWhenSaved) {
  fs::create_directory("keep");
  // Eleven bytes: five for the number line, five for the name line, and the end mark 0x1a.
  putFileBytes("keep/real.SCO", std::string(" 5 \r\nANN\r\n\x1a", 11));
  fs::create_symlink("keep/real.SCO", kName);
  // Opening for Random must leave the contents alone, since the Input open that follows still has
  // to read the 5.
  EXPECT_EQ(openError(FileMode::Random), std::nullopt);
  screen::openFile(hm.machine, 1, kName, FileMode::Input);
  EXPECT_EQ(screen::readNumberItem(hm.machine, 1), 5.0);
  screen::closeAllFiles(hm.machine);

  save("BOB");
  EXPECT_TRUE(fs::is_symlink(kName));
  // Compares the path stored in the link, so a link replaced by one to another file would be
  // caught too.
  EXPECT_EQ(fs::read_symlink(kName), "keep/real.SCO");
  // Six bytes are BOB, CR, LF and the end mark. What may follow the mark is not checked.
  EXPECT_EQ(fileBytes("keep/real.SCO").substr(0, 6), "BOB\r\n\x1a");
  // Neither folder may keep a temporary file: not the one with the real file, nor the one with the
  // link.
  EXPECT_EQ(testing::directoryNames("keep"), std::vector<std::string>{"real.SCO"});
  EXPECT_EQ(testing::directoryNames(), (std::vector<std::string>{"keep", kName}));
}

TEST_F(PosixFiles, ASaveKeepsTheModeOfTheFileItReplaces) {
  for (const fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                               fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read}) {
    save("ANN");
    // Sets the mode outright, whatever the umask. Trying both 0600 and 0640 means that a save
    // giving each new file one fixed mode would fail at least once.
    fs::permissions(kName, mode);
    save("BOB");
    EXPECT_EQ(fs::status(kName).permissions(), mode);
  }
}

TEST_F(PosixFiles, ATemporaryFileOfAKilledSaveIsRemovedAndOneInUseIsLeft) {
  // No process has the largest pid; the first process always runs.
  const std::string dead = std::string(kName) + ".new-2147483647-0";
  // The name ends in the writer's pid and a counter, here pid 1 and counter 0. The pid tells a
  // leftover from a file still being written.
  const std::string alive = std::string(kName) + ".new-1-0";
  putFileBytes(dead, "half a table");
  putFileBytes(alive, "another run's table");
  save("ANN");
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(alive));
}

TEST_F(PosixFiles, TemporaryNamesTakenByAnotherFileDoNotStopASave) {
  // Takes counters 0 to 99 under this process's own pid. Their apparent owner is running, so they
  // cannot be cleared away as leftovers of a dead process, and the save has to succeed in spite of
  // them.
  for (int n = 0; n < 100; ++n)
    putFileBytes(std::string(kName) + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(n), "x");
  save("ANN");
  EXPECT_EQ(fileBytes(kName).substr(0, 5), "ANN\r\n");
}

TEST(PosixFailures, ErrnoValuesSortIntoTheServicesKinds) {
  using screen::FileFailure;
  // The numbers come from errno.h by name, and several may share one kind, as EMEDIUMTYPE and
  // EUCLEAN do.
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
}  // namespace leaper::platform
