// The score file through the real binary, run headless in a fresh folder: a bad file ends the run at start-up
// with its report, and a declined replay writes the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/binary_run.hpp"

namespace leaper::scores {
namespace {

using testing::scoreFixture;

class ScoreFileRun : public testing::BinaryRun {};

TEST_F(ScoreFileRun, AScoreLineWithoutItsNameEndsTheRunAtStartUp) {
  writeFile("leaper.SCO", scoreFixture("truncated.SCO"));
  const auto r = runScript("0 \"k\"\n100 Enter\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("leaper.SCO: Input past end in line ", 0), 0U) << r.err;
  EXPECT_EQ(contents("leaper.SCO"), scoreFixture("truncated.SCO"));
}

TEST_F(ScoreFileRun, AnAbortedGameAndNoWritesTenEmptyEntries) {
  EXPECT_EQ(runScript("0 \"k\"\n100 Enter\n200 Enter\n1000 F10\n2000 \"n\"\n").status, 0);
  std::string expected;
  for (int i = 0; i < 10; ++i) expected += " 0 \r\n\r\n";
  expected += '\x1a';
  expected.resize(128, '\0');
  EXPECT_EQ(contents("leaper.SCO"), expected);
  EXPECT_EQ(testing::directoryNames(dir_),
            (std::vector<std::string>{"leaper.SCO", "s.txt", "stderr.txt", "stdout.txt"}));
}

}  // namespace
}  // namespace leaper::scores
