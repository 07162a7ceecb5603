// The real binary with --data-dir: it works in the folder it was given, or in the player's own data folder,
// making the folder first, and refuses one it cannot make before anything starts, as it refuses a working folder
// that has been removed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/binary_run.hpp"
#include "support/scoped_variable.hpp"

namespace leaper::e2e {
namespace {

namespace fs = std::filesystem;

// Keyboard, the default settings, the game aborted at once, no replay: the score file is written.
constexpr const char* kShortGame = "0 \"k\"\n100 Enter\n200 Enter\n1000 F10\n2000 \"n\"\n";

class DataDirRun : public testing::BinaryRun {};

TEST_F(DataDirRun, TheScoreFileLandsInTheNamedFolderWhichIsMadeFirst) {
  writeFile("s.txt", kShortGame);
  // The script's path is taken from inside the new folder: it is entered before anything else is read.
  const auto r = run("--data-dir saves/leaper --headless --script ../../s.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(exists("saves/leaper/leaper.SCO"));
  EXPECT_FALSE(exists("leaper.SCO"));
}

TEST_F(DataDirRun, AloneItUsesThePlayersDataFolder) {
  writeFile("s.txt", kShortGame);
  const testing::ScopedVariable xdg("XDG_DATA_HOME", (dir_ / "xdg").c_str());
  const auto r = run("--headless --script " + (dir_ / "s.txt").string() + " --data-dir");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(exists("xdg/leaper/leaper.SCO"));
  EXPECT_FALSE(exists("leaper.SCO"));
}

TEST_F(DataDirRun, AFolderThatCannotBeMadeIsRefusedWithStatus2) {
  writeFile("s.txt", "0 vram out.bin\n");
  writeFile("plain", "not a folder");
  const auto r = run("--data-dir plain/leaper --headless --script s.txt");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("plain/leaper"), std::string::npos) << r.err;
  EXPECT_FALSE(exists("out.bin")) << "the run started";
}

// Started in a folder that has been removed (a shell still standing in it): every relative path, the score file's
// among them, would lead nowhere, so the run is refused before anything starts, unless it enters a data folder.
TEST_F(DataDirRun, AWorkingFolderThatWasRemovedIsRefusedUnlessADataFolderIsEntered) {
  writeFile("s.txt", kShortGame);
  ASSERT_EQ(run("--headless --script s.txt --record g.rec").status, 0);
  const std::string here = dir_.string();
  const struct {
    std::string options;
    int status;
  } cases[] = {
      {"--headless --script " + here + "/s.txt", 2},
      {"--headless --playback " + here + "/g.rec", 2},
      {"--data-dir " + here + "/saves --headless --script " + here + "/s.txt", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string command = "mkdir '" + here + "/gone' && cd '" + here + "/gone' && rmdir ../gone && '" +
                                LEAPER_BINARY + "' " + c.options + " > '" + here + "/stdout.txt' 2> '" + here +
                                "/stderr.txt' < /dev/null";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), c.status) << contents("stderr.txt");
    if (c.status != 2) continue;
    EXPECT_EQ(contents("stderr.txt"),
              "leaper: cannot use the working folder: No such file or directory (it was removed); change to a folder "
              "that exists\n");
  }
  EXPECT_TRUE(exists("saves/leaper.SCO"));
}

}  // namespace
}  // namespace leaper::e2e
