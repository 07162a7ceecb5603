// The real binary with --data-dir: it works in the folder it was given, or in the player's own data folder,
// making the folder first, and refuses one it cannot make before anything starts.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace leaper::e2e
