// Whole runs of the real binary, headless: from the control prompt through games to the score file.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/binary_run.hpp"

namespace leaper::e2e {
namespace {

class WholeProgram : public testing::BinaryRun {
 protected:
  // A text dump as its 25 rows, trailing spaces removed.
  std::vector<std::string> rows(const std::string& name) const {
    std::vector<std::string> result;
    std::istringstream in(contents(name));
    for (std::string line; std::getline(in, line);) {
      line.erase(line.find_last_not_of(' ') + 1);
      result.push_back(line);
    }
    return result;
  }
};

std::string scoreFile(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string bytes;
  for (const auto& [score, name] : entries) bytes += score + " \r\n" + name + "\r\n";
  for (auto i = entries.size(); i < 10; ++i) bytes += " 0 \r\n\r\n";
  bytes += '\x1a';
  bytes.resize((bytes.size() + 127) / 128 * 128, '\0');
  return bytes;
}

TEST_F(WholeProgram, AnAbortedGameLeadsStraightToTheQuestionOnAnEmptyScreen) {
  for (const std::string abortKey : {"F10", "\"1\""}) {
    SCOPED_TRACE(abortKey);
    const auto r = runScript("0 \"k\"\n100 Enter\n200 Enter\n1000 " + abortKey + "\n1500 text q.txt\n2000 \"n\"\n",
                             "--clock 10:20:30");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto screen = rows("q.txt");
    ASSERT_EQ(screen.size(), 25U);
    for (std::size_t row = 0; row < screen.size(); ++row)
      EXPECT_EQ(screen[row], row == 2 ? "WOULD YOU LIKE TO PLAY AGAIN (y/n)?" : "") << "row " << row + 1;
    EXPECT_EQ(contents("leaper.SCO"), scoreFile({}));
  }
}

// Two games at skill 2 without a hop: each starts with the credit of 4450 points and ends when the fifth frog's
// time runs out. The second game keeps the settings of the first as its defaults, and both names reach the file
// together when the player declines a third game.
TEST_F(WholeProgram, AReplayKeepsTheSettingsAndTheFileGetsTheScoresOfEveryGame) {
  const std::string script =
      "0 \"k\"\n"
      "100 \"2\"\n100 Enter\n200 Enter\n"
      "400000 \"ANN\"\n400000 Enter\n"
      "400100 text table1.txt\n"
      "400200 \"y\"\n"
      "400300 text settings2.txt\n"
      "400400 Enter\n400500 Enter\n"
      "800000 \"BOB\"\n800000 Enter\n"
      "800100 text table2.txt\n"
      "800200 \"n\"\n";
  const auto r = runScript(script, "--clock 10:20:30");
  ASSERT_EQ(r.status, 0) << r.err;

  const auto first = rows("table1.txt");
  ASSERT_EQ(first.size(), 25U);
  EXPECT_EQ(first[2], std::string(11, ' ') + " G A M E   O V E R");
  EXPECT_EQ(first[5], "YOUR SCORE IS IN THE TOP TEN");
  EXPECT_EQ(first[7], "ENTER YOUR NAME PLEASE: ANN");
  EXPECT_EQ(first[10], "  4450   ANN");
  EXPECT_EQ(first[13], "WOULD YOU LIKE TO PLAY AGAIN (y/n)?");

  // The settings prompts follow the question on the same screen, with the first game's values as defaults; the
  // control prompt and the instructions are not shown again.
  const auto settings = rows("settings2.txt");
  ASSERT_EQ(settings.size(), 25U);
  EXPECT_EQ(settings[13], "WOULD YOU LIKE TO PLAY AGAIN (y/n)?");
  EXPECT_EQ(settings[15], "Enter Skill Level (1-4) [2]: ?") << "the line editor's cursor block follows the prompt";
  EXPECT_EQ(settings[16], "");

  const auto second = rows("table2.txt");
  ASSERT_EQ(second.size(), 25U);
  EXPECT_EQ(second[10], "  4450   ANN");
  EXPECT_EQ(second[11], "  4450   BOB");

  EXPECT_EQ(contents("leaper.SCO"), scoreFile({{" 4450", "ANN"}, {" 4450", "BOB"}}));
}

// A name typed with accented letters is shown in the table and kept in the file as the code page's bytes (e-acute
// 130, n-tilde 164).
TEST_F(WholeProgram, ANameWithAccentedLettersReachesTheTableAndTheFile) {
  const std::string script =
      "0 \"k\"\n"
      "100 \"2\"\n100 Enter\n200 Enter\n"
      "400000 \"Jos\xC3\xA9 Mu\xC3\xB1oz\"\n400000 Enter\n"
      "400100 text table.txt\n"
      "400200 \"n\"\n";
  const auto r = runScript(script, "--clock 10:20:30");
  ASSERT_EQ(r.status, 0) << r.err;

  const auto table = rows("table.txt");
  ASSERT_EQ(table.size(), 25U);
  EXPECT_EQ(table[7], "ENTER YOUR NAME PLEASE: Jos\x82 Mu\xA4oz");
  EXPECT_EQ(table[10], "  4450   Jos\x82 Mu\xA4oz");
  EXPECT_EQ(contents("leaper.SCO"), scoreFile({{" 4450", "Jos\x82 Mu\xA4oz"}}));
}

}  // namespace
}  // namespace leaper::e2e
