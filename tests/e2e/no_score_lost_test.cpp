// The whole program where a careless command line or folder could lose a table: outputs that would eat an input
// (or wait for a reader) are refused before the run, a huge score file ends the run at once, a write-protected
// table survives the save, a save waiting for another program's lock can be stopped, and files that merely look
// like the program's leftovers are left alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/binary_run.hpp"

namespace leaper::e2e {
namespace {

namespace fs = std::filesystem;
using Outcome = testing::RunOutcome;

// The first games' keys: keyboard, skill 1, speed 100, abort at once, no second game: the table is saved.
constexpr const char* kShortGame = "0 \"k\"\n100 Enter\n200 Enter\n1000 F10\n2000 \"n\"\n";

class NoScoreLost : public testing::BinaryRun {};

// A game at skill 2 that hops about until its fifth frog is lost, then enters `name` into the table and declines
// another game.
std::string lostGame(const std::string& name) {
  const char* hops[] = {"Up", "Up", "Left", "Up", "Right", "Up", "Down", "Up"};
  std::string s = "0 \"k\"\n100 \"2\"\n100 Enter\n200 Enter\n";
  for (int i = 0; i < 150; ++i) s += std::to_string(700 + 400 * i) + " " + hops[i % 8] + "\n";
  return s + "70000 \"" + name + "\"\n70000 Enter\n70200 \"n\"\n";
}

TEST_F(NoScoreLost, AnOutputThatIsAnInputTheScoreFileOrAnotherOutputIsRefusedBeforeTheRun) {
  const std::string table = testing::scoreFixture("table.SCO");
  writeFile("keep.txt", kShortGame);
  ASSERT_EQ(run("--headless --script keep.txt --record g.rec").status, 0);
  fs::remove(dir_ / "leaper.SCO");
  const std::string recording = contents("g.rec");
  fs::create_symlink("leaper.SCO", dir_ / "table-link");
  writeFile("leaper.SCO", table);
  fs::create_hard_link(dir_ / "leaper.SCO", dir_ / "table-copy");
  const struct {
    std::string options;
    std::string message;
  } cases[] = {
      {"--headless --script keep.txt --wav leaper.SCO",
       "--wav leaper.SCO is the same file as the score file leaper.SCO"},
      {"--headless --script keep.txt --record ./leaper.SCO",
       "--record ./leaper.SCO is the same file as the score file leaper.SCO"},
      {"--headless --script keep.txt --wav table-link", "--wav table-link is the same file as the score file"},
      {"--headless --script keep.txt --record keep.txt", "--record keep.txt is the same file as --script keep.txt"},
      {"--headless --playback g.rec --wav g.rec", "--wav g.rec is the same file as --playback g.rec"},
      {"--headless --playback g.rec --playback-scores g.rec",
       "--playback-scores g.rec is the same file as --playback g.rec"},
      {"--headless --playback g.rec --playback-scores leaper.SCO",
       "--playback-scores leaper.SCO is the same file as the score file leaper.SCO"},
      {"--headless --playback g.rec --playback-scores table-copy",
       "--playback-scores table-copy is the same file as the score file leaper.SCO"},
      {"--headless --script keep.txt --wav out.x --record out.x", "--record out.x is the same file as --wav out.x"},
      {"--headless --script dump.txt", "a dump of line 2 leaper.SCO is the same file as the score file leaper.SCO"},
      {"--headless --script dump.txt --wav x.wav --record dumped.bin",
       "a dump of line 1 dumped.bin is the same file as --record dumped.bin"},
  };
  writeFile("dump.txt", "0 vram dumped.bin\n0 text leaper.SCO\n0 \"k\"\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    writeFile("leaper.SCO", table);
    const Outcome r = run(c.options);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("leaper: " + c.message), std::string::npos) << r.err;
    EXPECT_EQ(contents("leaper.SCO"), table);
    EXPECT_EQ(contents("keep.txt"), kShortGame);
    EXPECT_EQ(contents("g.rec"), recording);
    EXPECT_FALSE(exists("out.x") || exists("x.wav") || exists("dumped.bin")) << "nothing was written";
  }
}

// Two games in one folder that both load the table, then save one after the other: each save reads the file
// again under its lock, so the table ends with both entries. The test holds the lock itself until both games say
// they wait for it, so that neither can save before the other has loaded.
TEST_F(NoScoreLost, TwoGamesInOneFolderEndWithBothEntries) {
  writeFile("leaper.SCO", testing::scoreFixture("table.SCO"));
  // Close-on-exec: a game that inherited it would hold the lock itself.
  const int held = ::open((dir_ / "leaper.SCO").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  for (const std::string name : {"AAA", "BBB"}) {
    writeFile(name + ".txt", lostGame(name));
    const std::string command = "cd '" + dir_.string() + "' && ('" LEAPER_BINARY "' --headless --script " + name +
                                ".txt > " + name + ".out 2>&1; echo $? > " + name + ".status) &";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  // Each game plays in milliseconds of real time and then waits for the lock, saying so once.
  for (const std::string name : {"AAA", "BBB"})
    EXPECT_TRUE(comesTo(name + ".out", "leaper: waiting for another program to finish with leaper.SCO...\n"))
        << contents(name + ".out");
  ::close(held);
  for (int i = 0; i < 1000 && !(exists("AAA.status") && exists("BBB.status")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  for (const std::string name : {"AAA", "BBB"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(contents(name + ".status"), "0\n") << contents(name + ".out");
  }
  const std::string table = contents("leaper.SCO");
  EXPECT_NE(table.find("\r\nAAA\r\n"), std::string::npos) << table;
  EXPECT_NE(table.find("\r\nBBB\r\n"), std::string::npos) << table;
  EXPECT_NE(table.find("\r\nSMITH, J.\r\n"), std::string::npos) << "the entries before them stay";
}

// A save that waits for another program's lock is a wait like any other: a stop signal ends the run there, as a
// cut (status 3), and the table stays as it was, without this run's score.
TEST_F(NoScoreLost, AStopSignalEndsASaveThatWaitsForAnotherProgramsLock) {
  const std::string table = testing::scoreFixture("table.SCO");
  writeFile("s.txt", lostGame("ZED"));
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    writeFile("leaper.SCO", table);
    const int held = ::open((dir_ / "leaper.SCO").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const pid_t game = start("--headless --script s.txt");
    ASSERT_TRUE(comesTo("stderr.txt", "leaper: waiting for another program to finish with leaper.SCO...\n"))
        << contents("stderr.txt");
    ASSERT_EQ(::kill(game, signal), 0);
    const auto r = endsWithin(game, std::chrono::seconds(5));
    ::close(held);
    ASSERT_TRUE(r) << "the run went on waiting after the signal";
    EXPECT_EQ(r->status, 3);
    EXPECT_EQ(r->err,
              "leaper: waiting for another program to finish with leaper.SCO...\nleaper: stopped by a signal\n");
    EXPECT_EQ(contents("leaper.SCO"), table);
  }
}

// Writing into a FIFO would wait for a reader, and a device, a socket or a folder is no file a run leaves: an
// output that is not a regular file (or a new one) is refused before the first frame.
TEST_F(NoScoreLost, AnOutputThatIsNoRegularFileIsRefusedBeforeTheRun) {
  writeFile("keep.txt", kShortGame);
  ASSERT_EQ(run("--headless --script keep.txt --record g.rec").status, 0);
  fs::remove(dir_ / "leaper.SCO");
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  fs::create_directory(dir_ / "folder");
  writeFile("dump.txt", "0 vram pipe\n0 \"k\"\n");
  writeFile("folder-dump.txt", "0 \"k\"\n0 text folder\n");
  const struct {
    std::string options;
    std::string message;
  } cases[] = {
      {"--headless --script keep.txt --wav pipe", "--wav pipe: it is a FIFO (a named pipe), not a regular file"},
      {"--headless --script keep.txt --record pipe", "--record pipe: it is a FIFO (a named pipe), not a regular file"},
      {"--headless --playback g.rec --playback-scores pipe",
       "--playback-scores pipe: it is a FIFO (a named pipe), not a regular file"},
      {"--headless --script dump.txt", "a dump of line 1 pipe: it is a FIFO (a named pipe), not a regular file"},
      {"--headless --script folder-dump.txt", "a dump of line 2 folder: it is a directory"},
      {"--headless --script keep.txt --wav /dev/null", "--wav /dev/null: it is a device, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const auto r = endsWithin(start(c.options), std::chrono::seconds(5));
    ASSERT_TRUE(r) << "the run waited";
    EXPECT_EQ(r->status, 2);
    EXPECT_EQ(r->err, "leaper: " + c.message + "\n");
    EXPECT_FALSE(exists("leaper.SCO")) << "refused before the game started";
  }
}

TEST_F(NoScoreLost, AnOutputThatCannotBeCreatedIsRefusedBeforeTheRun) {
  writeFile("s.txt", kShortGame);
  for (const std::string option : {"--wav", "--record"}) {
    SCOPED_TRACE(option);
    const Outcome r = run("--headless --script s.txt " + option + " /nonexistent/dir/x.out");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("leaper: " + option + " /nonexistent/dir/x.out: the folder /nonexistent/dir cannot be used"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(exists("leaper.SCO")) << "refused before the game started";
  }
}

// A sparse file of 2 GB: the run ends at once with the fatal report, naming the file and why, and the file stays.
TEST_F(NoScoreLost, AScoreFileLargerThanAnyTableEndsTheRunAtOnce) {
  const fs::path score = dir_ / "leaper.SCO";
  { std::ofstream(score, std::ios::binary); }
  fs::resize_file(score, 2ULL << 30);
  const Outcome r = runScript(kShortGame);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("leaper.SCO: Device I/O Error in line "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("larger than 64 KiB"), std::string::npos) << r.err;
  EXPECT_EQ(fs::file_size(score), 2ULL << 30);
}

// A table without write permission is read at start-up and the game is played; only the save reports it, and the
// file stays as it was.
TEST_F(NoScoreLost, AWriteProtectedTableIsPlayedAndKeptAtTheSave) {
  const std::string table = testing::scoreFixture("table.SCO");
  writeFile("leaper.SCO", table);
  fs::permissions(dir_ / "leaper.SCO", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  writeFile("s.txt", std::string("0 \"k\"\n100 Enter\n200 Enter\n250 text field.txt\n1000 F10\n2000 \"n\"\n"));
  const Outcome r = run("--headless --script s.txt");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(exists("field.txt")) << "the game was played";
  EXPECT_NE(r.err.find("leaper.SCO: Disk Write Protect in line "), std::string::npos) << r.err;
  EXPECT_EQ(contents("leaper.SCO"), table);
  EXPECT_EQ(testing::directoryNames(dir_), (std::vector<std::string>{"field.txt", "leaper.SCO", "s.txt", "stderr.txt", "stdout.txt"}));
}

// A folder where no file can be made: the screen keeps the game's message, the terminal says what was refused.
TEST_F(NoScoreLost, AFolderThatMakesNoFileSaysSoOnTheTerminal) {
  if (!fs::is_directory("/proc/self")) GTEST_SKIP() << "no /proc here";
  writeFile("s.txt", kShortGame);
  const Outcome r = run("--headless --script " + (dir_ / "s.txt").string() + " --data-dir /proc");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("leaper.SCO: Disk full in line 132 (cannot create it: no such file or folder)"),
            std::string::npos)
      << r.err;
}

TEST_F(NoScoreLost, AFileThatOnlyLooksLikeALeftoverSurvivesTheSave) {
  writeFile("leaper.SCO.new-2024-01-15", "a user's dated copy");
  writeFile("leaper.SCO.new-1-0", std::string(128, 'x'));
  const Outcome r = runScript(kShortGame);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(contents("leaper.SCO.new-2024-01-15"), "a user's dated copy");
  EXPECT_TRUE(exists("leaper.SCO.new-1-0"));
}

}  // namespace
}  // namespace leaper::e2e
