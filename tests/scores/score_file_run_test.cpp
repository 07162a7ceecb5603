// The score file through the real binary, run headless in a fresh folder: a bad file ends the run at start-up
// with its report, and a declined replay writes the table.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "scores/scratch_directory.hpp"

namespace leaper::scores {
namespace {

using testing::fileBytes;
using testing::putFileBytes;
using testing::scoreFixture;

class ScoreFileRun : public testing::ScratchDirectory {
 protected:
  // Runs the script in the working directory; the exit status.
  int run(const std::string& script) {
    putFileBytes("s.txt", script);
    const int raw = std::system("'" LEAPER_BINARY "' --headless --script s.txt > out.txt 2> err.txt < /dev/null");
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
};

TEST_F(ScoreFileRun, AScoreLineWithoutItsNameEndsTheRunAtStartUp) {
  putFileBytes("leaper.SCO", scoreFixture("truncated.SCO"));
  EXPECT_EQ(run("0 \"k\"\n100 Enter\n"), 1);
  EXPECT_EQ(fileBytes("err.txt").rfind("Input past end in line ", 0), 0U) << fileBytes("err.txt");
  EXPECT_EQ(fileBytes("leaper.SCO"), scoreFixture("truncated.SCO"));
}

TEST_F(ScoreFileRun, AnAbortedGameAndNoWritesTenEmptyEntries) {
  EXPECT_EQ(run("0 \"k\"\n100 Enter\n200 Enter\n1000 F10\n2000 \"n\"\n"), 0);
  std::string expected;
  for (int i = 0; i < 10; ++i) expected += " 0 \r\n\r\n";
  expected += '\x1a';
  expected.resize(128, '\0');
  EXPECT_EQ(fileBytes("leaper.SCO"), expected);
  EXPECT_EQ(testing::directoryNames(), (std::vector<std::string>{"err.txt", "leaper.SCO", "out.txt", "s.txt"}));
}

}  // namespace
}  // namespace leaper::scores
