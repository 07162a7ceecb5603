// The board's replay: it finds what the game itself found, for every game of a run, and refuses in plain words
// whatever is no sound recording of a finished game of this program.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "board/replay.hpp"
#include "board/recorded_run.hpp"

namespace leaper::board {
namespace {

using testing::gameScript;
using testing::recordRun;
using namespace std::chrono_literals;

// The lines of a recording, each with its line end.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start + 1));
  return lines;
}

std::string joined(const std::vector<std::string>& lines, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count && i < lines.size(); ++i) text += lines[i];
  return text;
}

TEST(BoardReplay, FindsEachGamesScoreSkillSpeedLevelAndTypedNameAsTheGameEndedIt) {
  const auto run = recordRun(gameScript(2, "ANN", 0, true) + gameScript(3, "BOB", 71000), machine::TimeOfDay{1, 2, 3, 4});
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.games.size(), 2U);
  const ReplayResult result = replayRun(run.recording);
  ASSERT_TRUE(result.accepted()) << result.refusal;
  ASSERT_EQ(result.games.size(), 2U);
  const char* names[] = {"ANN", "BOB"};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(run.games[i].score, 0.0F);
    EXPECT_EQ(result.games[i].score, run.games[i].score);
    EXPECT_EQ(result.games[i].skill, run.games[i].skillLevel);
    EXPECT_EQ(result.games[i].speed, run.games[i].speedSetting);
    EXPECT_EQ(result.games[i].level, run.games[i].level);
    EXPECT_EQ(result.games[i].name, names[i]);
    EXPECT_GT(result.games[i].length, 5s);
  }
  EXPECT_EQ(result.games[0].skill, 2);
  EXPECT_EQ(result.games[1].skill, 3);
  EXPECT_LT(result.games[0].start + result.games[0].length, result.games[1].start);
  // 01:02:03.04 seeds the game with 2 * 100 + 3.
  EXPECT_EQ(result.seed, 203);
}

TEST(BoardReplay, TheSeedIsTheClockRoundedToTheSecond) {
  EXPECT_EQ(seedOfClock({0, 0, 0, 0}), 0);
  EXPECT_EQ(seedOfClock({5, 59, 58, 49}), 5958);
  EXPECT_EQ(seedOfClock({5, 59, 58, 50}), 5959);
  EXPECT_EQ(seedOfClock({5, 59, 59, 50}), 0);  // the carry reaches the next hour
}

TEST(BoardReplay, ARecordingSentJustAfterAGameEndedCountsThatGameWithoutItsName) {
  // As the page sends it: the run goes on at the game-over screen, and the recording so far ends there.
  const auto run = recordRun(gameScript(1, "ANN"));
  const auto lines = linesOf(run.recording);
  // The first prefix that holds the whole game: the replay then asks for the name prompt's keys.
  std::optional<ReplayResult> first;
  std::size_t cut = 0;
  for (std::size_t n = 2; n <= lines.size() && !first; ++n) {
    const auto result = replayRun(joined(lines, n));
    if (result.accepted()) {
      first = result;
      cut = n;
    }
  }
  ASSERT_TRUE(first);
  ASSERT_LT(cut, lines.size()) << "the whole recording is the first one accepted";
  ASSERT_EQ(first->games.size(), 1U);
  EXPECT_EQ(first->games[0].score, run.games[0].score);
  EXPECT_EQ(first->games[0].name, "");
  // One line less holds no game's end.
  const auto before = replayRun(joined(lines, cut - 1));
  EXPECT_EQ(before.refusal.find("no game reached its end"), 0U) << before.refusal;
}

struct Refused {
  const char* name;
  std::function<std::string(const std::vector<std::string>&)> bytes;
  const char* reason;  // a piece of the refusal
};

class BoardReplayRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(BoardReplayRefuses, WithTheReasonInPlainWords) {
  static const auto run = recordRun(gameScript(1, "ANN"));
  const auto lines = linesOf(run.recording);
  const ReplayResult result = replayRun(GetParam().bytes(lines));
  EXPECT_FALSE(result.accepted());
  EXPECT_TRUE(result.games.empty());
  EXPECT_NE(result.refusal.find(GetParam().reason), std::string::npos) << result.refusal;
}

std::string withLine(std::vector<std::string> lines, std::size_t at, const std::string& line) {
  lines.at(at) = line;
  return joined(lines, lines.size());
}

// The index of the first line that starts with `word`, past `from`.
std::size_t firstLine(const std::vector<std::string>& lines, const std::string& word, std::size_t from = 0) {
  for (std::size_t i = from; i < lines.size(); ++i)
    if (lines[i].rfind(word, 0) == 0) return i;
  return lines.size();
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, BoardReplayRefuses,
    ::testing::Values(
        Refused{"Empty", [](const auto&) { return std::string(); }, "an empty file, not a recording"},
        Refused{"Garbage", [](const auto&) { return std::string("\x89PNG\r\n\x1a\n\0\0\0", 11); }, "not a recording"},
        Refused{"FormatOne",
                [](const auto& l) { return withLine(l, 0, "leaper-recording 1 " + std::string(programVersion()) + "\n"); },
                "format 1"},
        Refused{"AnotherFormat",
                [](const auto& l) { return withLine(l, 0, "leaper-recording 3 " + std::string(programVersion()) + "\n"); },
                "format 3"},
        Refused{"AnotherVersion", [](const auto& l) { return withLine(l, 0, "leaper-recording 2 0.0.1\n"); },
                "recorded by leaper 0.0.1"},
        Refused{"NoDisplay", [](const auto& l) { return l[0] + "clock 00:00:00.00\n"; }, "start-up display"},
        // An edited key: the game asks for something else from then on.
        Refused{"EditedKey",
                [](const auto& l) {
                  const auto at = firstLine(l, "key 0 72");
                  return withLine(l, at, "key 0 80\n");
                },
                "the program asked for"},
        Refused{"ExtraLineAfterTheEnd", [](const auto& l) { return joined(l, l.size()) + "key none\n"; },
                "the recording goes on"},
        // Cut where what is left of the last line is no line (a last line that still reads is taken as written).
        Refused{"CutInTheMiddleOfALine",
                [](const auto& l) { return joined(l, l.size() / 2) + l[l.size() / 2].substr(0, 2); },
                "cannot read"},
        Refused{"EndsBeforeAnyGame", [](const auto& l) { return joined(l, 40); },
                "no game reached its end"},
        Refused{"DamagedLine", [](const auto& l) { return withLine(l, 5, "key banana\n"); }, "cannot read"}),
    [](const ::testing::TestParamInfo<Refused>& p) { return std::string(p.param.name); });

TEST(BoardReplay, ARunLongerThanItsLimitInPlayOrInProcessorTimeIsRefused) {
  static const auto run = recordRun(gameScript(1, "ANN"));
  ReplayLimits shortPlay;
  shortPlay.virtualLength = 10s;
  const auto tooLong = replayRun(run.recording, shortPlay);
  EXPECT_NE(tooLong.refusal.find("longer than allowed"), std::string::npos) << tooLong.refusal;
  EXPECT_TRUE(tooLong.games.empty());

  ReplayLimits noTime;
  noTime.cpuTime = 0ms;
  const auto tooSlow = replayRun(run.recording, noTime);
  EXPECT_NE(tooSlow.refusal.find("processor time"), std::string::npos) << tooSlow.refusal;
}

}  // namespace
}  // namespace leaper::board
