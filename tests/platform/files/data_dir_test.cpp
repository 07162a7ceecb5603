// The data folder: where the player's own one is, and entering a folder that has to be made first.
#include "platform/files/data_dir.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/scratch_directory.hpp"
#include "support/scoped_variable.hpp"

namespace leaper::platform::files {
namespace {

namespace fs = std::filesystem;

// Checks how the data folder is chosen and how it is entered. playerDataDir gets both variables as
// arguments, so its cases need no change to the environment. enterDataDir makes missing folders
// and changes the working folder of the process; it returns nothing on success and a message on
// failure. Its tests therefore note the starting folder first and compare against it.
TEST(PlayerDataDir, FollowsXdgDataHomeThenTheHomeFolder) {
  struct Case {
    const char* xdgDataHome;
    const char* home;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {"/x/data", "/home/ann", "/x/data/leaper"},
      {nullptr, "/home/ann", "/home/ann/.local/share/leaper"},
      // A relative or empty XDG_DATA_HOME is to be ignored.
      {"", "/home/ann", "/home/ann/.local/share/leaper"},
      {"data", "/home/ann", "/home/ann/.local/share/leaper"},
      {"/x/data", nullptr, "/x/data/leaper"},
      {nullptr, nullptr, std::nullopt},
      {"data", "home", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.xdgDataHome ? c.xdgDataHome : "(unset)") + ", " + (c.home ? c.home : "(unset)"));
    EXPECT_EQ(playerDataDir(c.xdgDataHome, c.home), c.expected);
  }
}

class EnterDataDir : public testing::ScratchDirectory {
 protected:
  // The mask drops the file type and keeps the permission bits. If stat fails, the zeroed struct
  // gives mode 0 and the path is reported.
  static int modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return static_cast<int>(info.st_mode & 07777);
  }
};

TEST_F(EnterDataDir, MakesEveryMissingFolderPrivateAndLeavesThoseThatExist) {
  const fs::path start = fs::current_path();
  ASSERT_EQ(::mkdir("shared", 0755), 0);
  // This mask would let others read a new folder, so the 0700 below must come from enterDataDir.
  // It is restored before the assertion, which could leave the test early.
  const mode_t previous = ::umask(022);
  const auto failure = enterDataDir("shared/a/b/");
  ::umask(previous);
  ASSERT_EQ(failure, std::nullopt) << *failure;
  EXPECT_EQ(fs::current_path(), start / "shared" / "a" / "b");
  EXPECT_EQ(modeOf(start / "shared"), 0755);
  EXPECT_EQ(modeOf(start / "shared" / "a"), 0700);
  EXPECT_EQ(modeOf(start / "shared" / "a" / "b"), 0700);

  // An absolute path to a folder that exists already.
  ASSERT_EQ(enterDataDir(start.string()), std::nullopt);
  EXPECT_EQ(fs::current_path(), start);
}

TEST_F(EnterDataDir, AFileInTheWayIsReportedAndTheWorkingFolderStays) {
  const fs::path start = fs::current_path();
  testing::putFileBytes("plain", "x");
  // The file is once the folder asked for and once a parent of it.
  for (const std::string dir : {"plain", "plain/sub"}) {
    SCOPED_TRACE(dir);
    const auto failure = enterDataDir(dir);
    ASSERT_NE(failure, std::nullopt);
    EXPECT_NE(failure->find(dir), std::string::npos) << *failure;
    EXPECT_NE(failure->find("Not a directory"), std::string::npos) << *failure;
    EXPECT_EQ(fs::current_path(), start);
  }
}

TEST_F(EnterDataDir, WithoutAFolderNameItEntersThePlayersOwn) {
  const fs::path start = fs::current_path();
  std::optional<std::string> failure;
  {
    // Neither xdg nor leaper exists under the starting folder yet, so both have to be made.
    const testing::ScopedVariable xdg("XDG_DATA_HOME", (start / "xdg").c_str());
    failure = enterDataDir("");
  }
  ASSERT_EQ(failure, std::nullopt) << *failure;
  EXPECT_EQ(fs::current_path(), start / "xdg" / "leaper");
}

}  // namespace
}  // namespace leaper::platform::files
