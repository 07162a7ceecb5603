// The save at the end of a run: the file is read again, and what another run saved meanwhile is kept; a file that
// has grown too large to be a table is left alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "scores/high_score_file.hpp"
#include "scores/high_scores.hpp"
#include "machine/files/run_error.hpp"
#include "support/headless_machine.hpp"
#include "support/scratch_directory.hpp"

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
