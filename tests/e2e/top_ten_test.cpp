// --scores: the top ten kept in the folder's score file, printed without playing, the file left as it was.
#include <gtest/gtest.h>

#include <string>

#include "support/binary_run.hpp"

namespace leaper::e2e {
namespace {

class TopTen : public testing::BinaryRun {};

TEST_F(TopTen, PrintsTheTableAsAGameWouldLoadItAndLeavesTheFileAlone) {
  // Two entries, the second's name in the PC's characters (Zoë: 0x89 is ë), then eight empty ones.
  std::string table = " 4590 \r\nANN\r\n 120 \r\nZo\x89\r\n";
  for (int i = 0; i < 8; ++i) table += " 0 \r\n\r\n";
  writeFile("leaper.SCO", table);
  const auto r = run("--scores");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "The top ten in leaper.SCO:\n 1    4590  ANN\n 2     120  Zo\xc3\xab\n");
  EXPECT_EQ(contents("leaper.SCO"), table);
}

TEST_F(TopTen, SaysSoWhenThereIsNoTableAndMakesNone) {
  const auto missing = run("--scores");
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(missing.out, "No top ten yet: there is no leaper.SCO in this folder.\n");
  EXPECT_FALSE(exists("leaper.SCO"));
  writeFile("leaper.SCO", "");
  const auto empty = run("--scores");
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "The top ten in leaper.SCO is empty.\n");
}

TEST_F(TopTen, ADamagedTableIsReportedAsAGameWouldMeetIt) {
  writeFile("leaper.SCO", " 12\r\n");  // a score without its name
  const auto r = run("--scores");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("leaper.SCO: Input past end"), std::string::npos) << r.err;
}

TEST_F(TopTen, GoesWithTheDataFolderAndWithNoRunOption) {
  writeFile("s.txt", "0 \"k\"\n");
  for (const char* options : {"--scores --script s.txt", "--scores --playback s.txt", "--scores --wav x.wav"}) {
    SCOPED_TRACE(options);
    const auto r = run(options);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--scores prints the table and plays nothing"), std::string::npos) << r.err;
  }
  const auto inFolder = run("--data-dir kept --scores");
  EXPECT_EQ(inFolder.status, 0) << inFolder.err;
  EXPECT_EQ(inFolder.out, "No top ten yet: there is no leaper.SCO in this folder.\n");
  EXPECT_TRUE(exists("kept"));
}

}  // namespace
}  // namespace leaper::e2e
