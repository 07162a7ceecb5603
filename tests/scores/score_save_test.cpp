// The save at the end of a run: the file is read again, and what another run saved meanwhile is kept; another
// program's lock is waited for until it is given up or the run is stopped, and a file that has grown too large to
// be a table is left alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "scores/high_score_file.hpp"
#include "scores/high_scores.hpp"
#include "machine/files/run_error.hpp"
#include "machine/program_end.hpp"
#include "support/headless_machine.hpp"
#include "support/scratch_directory.hpp"
#include "support/stop_signals.hpp"

namespace leaper::scores {

void PrintTo(const HighScoreEntry& e, std::ostream* os) { *os << e.score << " '" << e.name << "'"; }

namespace {

using testing::fileBytes;
using testing::putFileBytes;
using testing::scoreFixture;

class ScoreSave : public testing::ScratchDirectory {
 protected:
  // A run: the table it loaded at start-up, and the table it ends with.
  struct Run {
    testing::HeadlessMachine hm;
    HighScoreTable loaded;
    HighScoreTable table;
    void load() {
      loadHighScores(hm.machine, loaded);
      table = loaded;
    }
    void add(float score, const std::string& name) { enterHighScore(table, {score, name}); }
    void save() { saveHighScores(hm.machine, table, loaded); }
  };
  HighScoreTable onDisk() {
    testing::HeadlessMachine hm;
    HighScoreTable t;
    loadHighScores(hm.machine, t);
    return t;
  }
};

TEST_F(ScoreSave, TwoRunsInOneFolderEndWithBothEntries) {
  putFileBytes(kHighScoreFileName, scoreFixture("table.SCO"));
  Run first, second;
  first.load();
  second.load();
  first.add(1000, "FIRST");
  second.add(950, "SECOND");
  first.save();
  second.save();
  const HighScoreTable t = onDisk();
  EXPECT_EQ(t[0], (HighScoreEntry{9999999, "SEVEN DIGITS"}));
  EXPECT_EQ(t[2], (HighScoreEntry{1000, "FIRST"}));
  EXPECT_EQ(t[3], (HighScoreEntry{950, "SECOND"}));
  EXPECT_EQ(t[4], (HighScoreEntry{900, "  LEADING"}));
}

TEST_F(ScoreSave, AnUnchangedFileIsWrittenAsBeforeAndARestoredOneKeepsItsEntries) {
  Run run;
  run.load();
  run.add(300, "ZED");
  run.save();
  const std::string once = fileBytes(kHighScoreFileName);
  // Restored from an older copy during the next run: its entries stay, and the run's entry joins them.
  Run next;
  next.load();
  next.add(400, "BOB");
  putFileBytes(kHighScoreFileName, scoreFixture("table.SCO"));
  next.save();
  const HighScoreTable t = onDisk();
  EXPECT_EQ(t[3], (HighScoreEntry{850, "SMITH, J."}));
  EXPECT_EQ(t[5], (HighScoreEntry{400, "BOB"}));
  EXPECT_EQ(t[6], (HighScoreEntry{5, ""}));
  for (const auto& e : t) EXPECT_NE(e.name, "ZED") << "the restored file did not hold it";
  EXPECT_EQ(once.substr(0, 12), " 300 \r\nZED\r\n");
}

// A file that cannot be read at the save is left as it is: the run ends with the fatal report, nothing written.
TEST_F(ScoreSave, AFileThatCannotBeReadAtTheSaveIsKept) {
  Run run;
  run.load();
  run.add(300, "ZED");
  const std::string damaged = scoreFixture("truncated.SCO");
  putFileBytes(kHighScoreFileName, damaged);
  try {
    run.save();
    ADD_FAILURE() << "saved";
  } catch (const files::RunError& error) {
    EXPECT_EQ(error.code(), files::ErrorCode::InputPastEnd);
  }
  files::closeAllFiles(run.hm.machine);
  EXPECT_EQ(fileBytes(kHighScoreFileName), damaged);
  EXPECT_EQ(testing::directoryNames(), std::vector<std::string>{kHighScoreFileName});
}

// Another program holds the file's lock: the save says so once on the terminal and waits, in real time, until the
// lock is given up (then it saves) or a stop signal comes, already pending or during the wait (then the run is cut
// and the file stays as it was).
TEST_F(ScoreSave, ASaveWaitsForAnotherProgramsLockUntilItIsGivenUpOrTheRunIsStopped) {
  using namespace std::chrono_literals;
  const std::string table = scoreFixture("table.SCO");
  const struct {
    const char* name;
    bool pendingBefore;
    // What the other program does 300 ms into the wait, holding the lock's descriptor.
    std::function<void(int held)> later;
    bool saved;
  } cases[] = {
      {"the lock is given up", false, [](int held) { ::close(held); }, true},
      {"a stop signal comes", false, [](int) { ::kill(::getpid(), SIGTERM); }, false},
      {"a stop signal is pending", true, [](int) {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    putFileBytes(kHighScoreFileName, table);
    const testing::BlockedStopSignals blocked;  // before the other program's thread starts, which inherits it
    Run run;
    run.load();
    run.add(300, "ZED");
    const int held = ::open(kHighScoreFileName, O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    if (c.pendingBefore) ::kill(::getpid(), SIGINT);
    std::thread other([&] {
      std::this_thread::sleep_for(300ms);
      c.later(held);
    });
    ::testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    std::optional<machine::Interruption> cut;
    try {
      run.save();
    } catch (const machine::Interruption& e) {
      cut = e;
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    other.join();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "leaper: waiting for another program to finish with leaper.SCO...\n");
    if (!c.saved) ::close(held);
    EXPECT_EQ(cut.has_value(), !c.saved);
    if (cut) {
      EXPECT_EQ(cut->how, machine::ExitStatus::Cut);
      EXPECT_EQ(cut->reason, "stopped by a signal");
      EXPECT_EQ(fileBytes(kHighScoreFileName), table);
    } else {
      EXPECT_EQ(onDisk()[5], (HighScoreEntry{300, "ZED"}));
      EXPECT_GE(waited, 300ms) << "saved only once the lock was given up";
    }
    EXPECT_LT(waited, 5s) << "the end of the wait is seen at once";
    EXPECT_EQ(run.hm.platform.clock(), 0ns) << "the wait is no time of the run's own";
  }
}

// A file larger than any table found at the save (put there after the run loaded its table) is refused as it is at
// start-up, with the same report, and stays untouched.
TEST_F(ScoreSave, AFileLargerThanAnyTableAtTheSaveIsRefusedAsAtStartUpAndKept) {
  const std::string huge = scoreFixture("table.SCO") + std::string(64 * 1024, 'x');
  auto failureOf = [](const std::function<void()>& call) -> std::optional<files::RunError> {
    try {
      call();
    } catch (const files::RunError& error) {
      return error;
    }
    return std::nullopt;
  };
  putFileBytes(kHighScoreFileName, huge);
  Run atStart;
  const auto startUp = failureOf([&] { atStart.load(); });
  files::closeAllFiles(atStart.hm.machine);
  ASSERT_TRUE(startUp) << "a table followed by more than any table holds is refused at start-up";

  std::filesystem::remove(kHighScoreFileName);
  Run run;
  run.load();
  run.add(300, "ZED");
  putFileBytes(kHighScoreFileName, huge);
  const auto atSave = failureOf([&] { run.save(); });
  files::closeAllFiles(run.hm.machine);
  ASSERT_TRUE(atSave);
  for (const auto& error : {*startUp, *atSave}) {
    EXPECT_EQ(error.code(), files::ErrorCode::DeviceIoError);
    EXPECT_EQ(error.line(), startUp->line());
    EXPECT_EQ(error.file(), kHighScoreFileName);
    EXPECT_EQ(error.reason(), "the file is larger than 64 KiB, more than any table");
  }
  EXPECT_EQ(fileBytes(kHighScoreFileName), huge);
  EXPECT_EQ(testing::directoryNames(), std::vector<std::string>{kHighScoreFileName});
}

}  // namespace
}  // namespace leaper::scores
