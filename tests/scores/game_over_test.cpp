// The game-over screen, the top-ten entry and its sort, the table listing and the replay question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scores/game_over.hpp"
#include "scores/high_score_file.hpp"
#include "scores/high_scores.hpp"
#include "scores/score_tables.hpp"
#include "scores/replay.hpp"
#include "machine/machine.hpp"
#include "support/headless_machine.hpp"
#include "support/screen_text.hpp"

namespace leaper::scores {
namespace {

using namespace std::chrono_literals;

using testing::names;
using testing::tableOf;

// The sort is not stable, and the expected orders depend on which entries it exchanges. With 850 X
// in the tenth place, X changes places with 800 B, which lands behind 800 C. At the fourth place
// 500 D then changes with B, so C ends up before B. A stable sort would fail the first and third
// cases.
TEST(HighScoreSort, SelectionPassOrdersAsTheGameDoes) {
  struct Case {
    const char* what;
    std::vector<HighScoreEntry> entries;  // the new entry is the tenth
    std::vector<std::string> expected;
  };
  // Nine entries, five of them empty; each case works on its own copy with the new entry added as
  // the tenth.
  const std::vector<HighScoreEntry> abcd{{900, "A"}, {800, "B"}, {800, "C"}, {500, "D"}, {}, {}, {}, {}, {}};
  auto with = [&](HighScoreEntry added) {
    auto e = abcd;
    e.push_back(added);
    return e;
  };
  const Case cases[] = {
      {"the displaced entry passes an older one of its score", with({850, "X"}),
       {"900 A", "850 X", "800 C", "800 B", "500 D"}},
      {"a new equal score goes after the old", with({800, "X"}), {"900 A", "800 B", "800 C", "800 X", "500 D"}},
      {"a new best", with({1000, "X"}), {"1000 X", "900 A", "800 C", "800 B", "500 D"}},
      {"a new last", with({100, "X"}), {"900 A", "800 B", "800 C", "500 D", "100 X"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = tableOf(c.entries);
    sortHighScores(t);
    // The expected lists hold five of the ten entries, since names leaves out the empty ones.
    EXPECT_EQ(names(t), c.expected);
  }
}

class GameOver : public ::testing::Test {
 protected:
  GameOver() { video::setScreenMode(m, video::ScreenMode::Graphics); }

  // The 25 rows of the text dump without their trailing spaces.
  std::vector<std::string> rows() {
    auto out = leaper::testing::screenRows(m);
    // A row of spaces gives npos, and npos + 1 is 0, so the whole row is erased and compares equal
    // to "".
    for (auto& row : out) row.erase(row.find_last_not_of(' ') + 1);
    return out;
  }

  leaper::testing::HeadlessMachine hm;
  // Refers into hm, so hm has to be declared before it.
  machine::Machine& m = hm.machine;
  game::GameState g;
};

TEST_F(GameOver, ATopTenScoreAsksForTheNameAndListsTheSortedTable) {
  auto table = tableOf({{900, "A"}, {800, "B"}, {800, "C"}, {500, "D"}});
  g.score = 850;
  hm.platform.scheduleText(0ms, "Q");  // pressed during the pause: flushed, not part of the name
  // The pause and the tones take about 1.8 seconds, so a key at 3 seconds arrives while the name
  // is being asked for.
  hm.platform.scheduleText(3s, "X");
  hm.platform.scheduleKey(3s, input::Key::Enter);
  showGameOver(m, g, table);

  EXPECT_EQ(names(table), (std::vector<std::string>{"900 A", "850 X", "800 C", "800 B", "500 D"}));
  const auto r = rows();
  ASSERT_EQ(r.size(), 25U);
  const std::vector<std::string> expected{
      "",
      "",
      "            G A M E   O V E R",
      "",
      "",
      "YOUR SCORE IS IN THE TOP TEN",
      "",
      "ENTER YOUR NAME PLEASE: X",
      "",
      "",
      "   900   A",
      "   850   X",
      "   800   C",
      "   800   B",
      "   500   D",
  };
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(r[i], expected[i]) << "row " << i + 1;
  for (std::size_t i = expected.size(); i < r.size(); ++i) EXPECT_EQ(r[i], "") << "row " << i + 1;
}

TEST_F(GameOver, ThePauseAndTheFourDoubleTonesComeBeforeTheText) {
  auto table = tableOf({{900, "A"}});
  // A score of 0 does not beat the empty tenth entry, so no name is asked for and no wait for a
  // key moves the clock.
  g.score = 0;
  showGameOver(m, g, table);
  // 500 wait steps, then eight tones of 3 clock ticks each, one after the other.
  const double toneEnd = 0.5 + 8 * 3 * 65536.0 / 1193180.0;
  EXPECT_NEAR(std::chrono::duration<double>(m.sound.timeline.lastEnd()).count(), toneEnd, 1e-6);
  // The text comes when the last tone has started, so the clock is at the start of the eighth.
  EXPECT_NEAR(std::chrono::duration<double>(hm.platform.clock()).count(), toneEnd - 3 * 65536.0 / 1193180.0, 1e-6);
}

TEST_F(GameOver, AScoreNotAboveTheTenthEntryShowsTheTableUnchanged) {
  HighScoreTable full;
  for (std::size_t i = 0; i < 10; ++i) full[i] = {static_cast<float>(1000 - 50 * i), "P" + std::to_string(i)};
  auto table = full;
  // Equal to the tenth score, 550: only a higher one enters the table. No key is scheduled, as no
  // name is asked for.
  g.score = full[9].score;
  showGameOver(m, g, table);
  EXPECT_EQ(names(table), names(full));
  const auto r = rows();
  // Without the name prompt the listing starts on the sixth row, not the eleventh, and its ten
  // entries end on the fifteenth.
  EXPECT_EQ(r[5], "  1000   P0");
  EXPECT_EQ(r[14], "   550   P9");
  EXPECT_EQ(r[15], "");
}

TEST_F(GameOver, AnEmptyTableShowsOnlyTheGameOverText) {
  HighScoreTable table;
  // Neither the score of 0 nor the ten zero entries put a line on the screen.
  g.score = 0;
  showGameOver(m, g, table);
  const auto r = rows();
  EXPECT_EQ(r[2], "            G A M E   O V E R");
  for (std::size_t i = 3; i < r.size(); ++i) EXPECT_EQ(r[i], "") << "row " << i + 1;
}

TEST_F(GameOver, AnEmptyNameStillShowsItsScore) {
  HighScoreTable table;
  g.score = 40;
  hm.platform.scheduleKey(3s, input::Key::Enter);
  showGameOver(m, g, table);
  EXPECT_EQ(table[0].score, 40.0F);
  EXPECT_EQ(table[0].name, "");
  // The listing goes by the score, so an entry without a name keeps its line.
  EXPECT_EQ(rows()[10], "    40");
}

class Replay : public GameOver {};

TEST_F(Replay, AYOrNAlreadyWaitingAnswersAtOnce) {
  struct Case {
    const char* keys;
    bool answer;
  };
  for (const Case c : {Case{"y", true}, Case{"Y", true}, Case{"n", false}, Case{"N", false}}) {
    SCOPED_TRACE(c.keys);
    // The machine is shared by the four cases, so each key is scheduled for the present time. An
    // unchanged clock afterwards shows that the answer was taken without a wait.
    const auto before = hm.platform.clock();
    hm.platform.scheduleText(before, c.keys);
    EXPECT_EQ(askReplay(m), c.answer);
    EXPECT_EQ(hm.platform.clock(), before);
  }
}

TEST_F(Replay, OtherKeysAreDroppedAndTheWaitSleepsToTheAnswer) {
  hm.platform.scheduleText(1s, "a1 ");
  hm.platform.scheduleKey(2s, input::Key::Up);  // an extended key: code 0 first
  hm.platform.scheduleText(5s, "qn");
  EXPECT_FALSE(askReplay(m));
  // Reaching exactly 5 seconds shows that the wait ended with the "n", not with one of the keys
  // before it.
  EXPECT_EQ(hm.platform.clock(), 5s);
  EXPECT_TRUE(m.keys.empty());
}

TEST_F(Replay, AfterAnAbortedGameTheQuestionStandsOnRowThree) {
  video::clearScreen(m);
  hm.platform.scheduleText(1s, "y");
  EXPECT_TRUE(askReplay(m));
  const auto r = rows();
  EXPECT_EQ(r[2], "WOULD YOU LIKE TO PLAY AGAIN (y/n)?");
  EXPECT_EQ(m.text.row, 3);
  // The question has 35 characters, which would leave the cursor in column 36; one blank after it,
  // cut off by rows(), makes 37. An echoed answer would move it further.
  EXPECT_EQ(m.text.column, 37);  // not echoed
}

}  // namespace
}  // namespace leaper::scores
