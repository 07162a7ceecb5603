// The score file: loading at start-up, saving at the end, and what happens to short, long and failed files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scores/failing_file_system.hpp"
#include "scores/high_score_file.hpp"
#include "scores/high_scores.hpp"
#include "machine/files/file_system.hpp"
#include "machine/files/run_error.hpp"
#include "machine/program_end.hpp"
#include "machine/video/pixel_block.hpp"
#include "support/headless_machine.hpp"
#include "support/scratch_directory.hpp"

namespace leaper::scores {
namespace {

using files::ErrorCode;
using files::RunError;
using testing::fileBytes;
using testing::putFileBytes;
using testing::scoreFixture;

// The table of fixture table.SCO.
HighScoreTable sampleTable() {
  HighScoreTable t;
  t[0] = {1200, "ANN"};
  // Leading spaces, a comma and quotation marks have to come back unchanged, so a name is read as
  // a whole line and not split or unquoted.
  t[1] = {900, "  LEADING"};
  t[2] = {850, "SMITH, J."};
  t[3] = {800, "\"QUOTED\""};
  t[4] = {9999999, "SEVEN DIGITS"};
  // An empty name still takes a line of its own in the file; without it the next score would be
  // read as the name.
  t[5] = {5, ""};
  return t;
}

void expectTable(const HighScoreTable& actual, const HighScoreTable& expected) {
  for (std::size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(actual[i].score, expected[i].score);
    EXPECT_EQ(actual[i].name, expected[i].name);
  }
}

class HighScoreFile : public testing::ScratchDirectory {
 protected:
  testing::HeadlessMachine hm;
  machine::Machine& m = hm.machine;
  HighScoreTable table;
};

TEST_F(HighScoreFile, AMissingFileIsCreatedEmptyAndLoadsNothing) {
  loadHighScores(m, table);
  expectTable(table, HighScoreTable{});
  // Loading creates the file when there is none, so a folder without scores is no error at
  // start-up.
  EXPECT_EQ(std::filesystem::file_size(kHighScoreFileName), 0U);
}

TEST_F(HighScoreFile, SavingWritesTenEntriesAndLoadingReadsThemBack) {
  writeHighScores(m, sampleTable());
  EXPECT_EQ(fileBytes(kHighScoreFileName), scoreFixture("table.SCO"));
  loadHighScores(m, table);
  expectTable(table, sampleTable());
}

TEST_F(HighScoreFile, AnEmptyTableIsWrittenAsTenZeroEntries) {
  writeHighScores(m, HighScoreTable{});
  std::string expected;
  // Each entry is two lines: the score with a space on either side, then the name, here empty.
  // That makes 7 bytes an entry and 70 for the table.
  for (int i = 0; i < 10; ++i) expected += " 0 \r\n\r\n";
  expected += '\x1a';
  // The end byte is the 71st, and zeros fill the file up to one block of 128 bytes.
  expected.resize(128, '\0');
  EXPECT_EQ(fileBytes(kHighScoreFileName), expected);
}

TEST_F(HighScoreFile, FilesThatLoadWithoutError) {
  struct Case {
    const char* what;
    std::string bytes;
    HighScoreTable expected;
  };
  HighScoreTable eleven;
  for (std::size_t i = 0; i < 10; ++i) eleven[i] = {static_cast<float>(1100 - 100 * i), "P" + std::to_string(i)};
  HighScoreTable ten;
  for (std::size_t i = 0; i < 10; ++i) ten[i] = {static_cast<float>(1000 - 100 * i), "P" + std::to_string(i)};
  HighScoreTable one;
  one[0] = {250, "ANN"};
  HighScoreTable oneLong;
  // The score line takes 7 bytes and the name's line end 2, so 119 letters fill the block of 128
  // exactly and leave no room for an end byte.
  oneLong[0] = {250, std::string(119, 'W')};
  HighScoreTable lettered;
  // A score line without digits counts as 0 and does not stop the load: its name is kept and the
  // next entry is read from the right line.
  lettered[0] = {0, "NAME"};
  lettered[1] = {7, "X"};
  const Case cases[] = {
      {"eleven entries: the eleventh is not read", scoreFixture("eleven_entries.SCO"), eleven},
      {"ten entries whose zero fill would start an eleventh", scoreFixture("ten_entries_no_end_byte.SCO"), ten},
      {"fewer than ten entries", " 250 \r\nANN\r\n\x1a", one},
      {"a whole block without the end byte", " 250 \r\n" + std::string(119, 'W') + "\r\n", oneLong},
      {"a score line of letters", "ABC\r\nNAME\r\n 7 \r\nX\r\n\x1a", lettered},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    putFileBytes(kHighScoreFileName, c.bytes);
    // Emptied for each case, so that entries of the one before cannot pass for entries of a
    // shorter file.
    table = HighScoreTable{};
    loadHighScores(m, table);
    expectTable(table, c.expected);
    // Loading leaves the file as it was, whatever its ending.
    EXPECT_EQ(fileBytes(kHighScoreFileName), c.bytes);
  }
}

// A file whose lines end in LF alone (or CR alone) reads as the same table as the file the game writes, and the
// next save writes that table back with CR LF.
TEST_F(HighScoreFile, LinesEndingInLfOrCrAloneLoadAndAreSavedWithCrLf) {
  HighScoreTable ten;
  for (std::size_t i = 0; i < 10; ++i) ten[i] = {static_cast<float>(1000 - 100 * i), "PLAYER " + std::to_string(i)};
  writeHighScores(m, ten);
  const std::string written = fileBytes(kHighScoreFileName);
  // Only the lines before the end byte are kept, so the rewritten file also lacks the end byte and
  // the zero fill.
  const std::string data = written.substr(0, written.find('\x1a'));
  for (const char* ending : {"\n", "\r"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(ending)));
    std::string other;
    // Copies the text between one CR LF and the next and puts the other ending after it: " 1000 "
    // CR LF "PLAYER 0" CR LF becomes " 1000 " LF "PLAYER 0" LF. The search goes on 2 bytes
    // further, past the CR LF.
    for (std::size_t start = 0, end; (end = data.find("\r\n", start)) != std::string::npos; start = end + 2)
      other += data.substr(start, end - start) + ending;
    putFileBytes(kHighScoreFileName, other);
    table = HighScoreTable{};
    loadHighScores(m, table);
    expectTable(table, ten);
    writeHighScores(m, table);
    EXPECT_EQ(fileBytes(kHighScoreFileName), written);
  }
}

TEST_F(HighScoreFile, AScoreLineWithoutItsNameEndsTheRunWithInputPastEnd) {
  for (const char* fixture : {"truncated.SCO", "short_no_end_byte.SCO"}) {
    SCOPED_TRACE(fixture);
    const std::string bytes = scoreFixture(fixture);
    putFileBytes(kHighScoreFileName, bytes);
    try {
      loadHighScores(m, table);
      ADD_FAILURE() << "loaded";
    } catch (const RunError& error) {
      EXPECT_EQ(error.code(), ErrorCode::InputPastEnd);
      // The report is the same for any such error, so it is looked at for one fixture only.
      if (std::string(fixture) == "truncated.SCO") {
        // The driver's fatal report: the message reaches standard error and the run ends as failed.
        ::testing::internal::CaptureStderr();
        // The fatal report ends the run by throwing, so the exception is caught here to read the
        // exit status and go on with the captured text.
        try {
          m.reportFatal(error);
        } catch (const machine::ProgramEnd& end) {
          EXPECT_EQ(end.how, machine::ExitStatus::Fatal);
        }
        // On the terminal the report names the file it concerns.
        EXPECT_EQ(::testing::internal::GetCapturedStderr().rfind("leaper.SCO: Input past end in line ", 0), 0U);
      }
    }
    // The error leaves the load halfway with the score file still open, so it is closed before its
    // bytes are compared and the next fixture is put in its place.
    files::closeAllFiles(m);
    EXPECT_EQ(fileBytes(kHighScoreFileName), bytes);
  }
}

// A save goes to a new file beside the old one, which takes the old name only at the end. A
// failure at any step before that, or of the rename itself, therefore has to leave the old scores
// whole.
TEST_F(HighScoreFile, AFailedSaveKeepsTheOldFileAndRaisesItsError) {
  using Call = testing::FailingFileSystem::Call;
  struct Case {
    const char* what;
    Call call;
    // Counted from 1 among the calls of that kind, so a 3 lets two blocks through and fails the
    // third.
    int nth;
    files::FileFailure failure;
    ErrorCode code;
  };
  const Case cases[] = {
      {"the first block", Call::Write, 1, files::FileFailure::NoSpace, ErrorCode::DiskFull},
      {"the last block", Call::Write, 3, files::FileFailure::DeviceError, ErrorCode::DeviceIoError},
      {"the sync", Call::Sync, 1, files::FileFailure::DeviceError, ErrorCode::DeviceIoError},
      {"the rename", Call::Rename, 1, files::FileFailure::ReadOnly, ErrorCode::DiskWriteProtect},
  };
  HighScoreTable longNames;
  // An entry takes at least 27 bytes: 5 for the score line, 20 for the name and 2 for its line
  // end. Ten of them pass 256 bytes, so there is a third block whose write can fail.
  for (std::size_t i = 0; i < 10; ++i) longNames[i] = {static_cast<float>(i + 1), std::string(20, 'N')};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    putFileBytes(kHighScoreFileName, scoreFixture("table.SCO"));
    // Made anew for each case, since it counts the calls it has seen. It stands outside the block
    // below because the machine uses it and has to be gone first.
    testing::FailingFileSystem fs(c.call, c.failure, c.nth);
    {
      testing::HeadlessMachine failing(fs);
      machine::Machine& fm = failing.machine;
      try {
        writeHighScores(fm, longNames);  // 270 bytes: three blocks
        ADD_FAILURE() << "saved";
      } catch (const RunError& error) {
        EXPECT_EQ(error.code(), c.code);
      }
      // The failed save may leave its file open. Closing all files and then ending the machine
      // finishes whatever they still do on disk before the folder is looked at.
      files::closeAllFiles(fm);
    }
    EXPECT_EQ(fileBytes(kHighScoreFileName), scoreFixture("table.SCO"));
    // The score file has to be the only name left: a failed save also removes the temporary file
    // it was writing.
    EXPECT_EQ(testing::directoryNames(), std::vector<std::string>{kHighScoreFileName});
  }
}

}  // namespace
}  // namespace leaper::scores
