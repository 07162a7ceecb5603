// The playfield after set-up: every level's picture, the random draws behind the cars, the level-4 left-over
// pixels, and the status line.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "game/playfield.hpp"
#include "game/status_line.hpp"
#include "game_fixture.hpp"
#include "scroller/lane_scroller.hpp"
#include "machine/machine.hpp"

namespace leaper::game {
namespace {

using testing::GameFixture;
using Runs = std::vector<std::pair<int, int>>;

// Top scan line of the row's 11-line picture. Rows are 12 lines apart, so one empty line is left
// above each: row 1 starts at 35, row 6 at 95, row 12 at 167.
constexpr int top(int row) { return 12 * row + 23; }

// The generator's sequence after seedRandom(seed), computed here on its own.
struct Sequence {
  // The shift binds before the OR, so the seed sits above a low byte of 5 and the mask keeps 24
  // bits: seed 99 gives 99 * 256 + 5 = 25349.
  explicit Sequence(int seed) : s((static_cast<std::uint32_t>(seed) << 8 | 5U) & 0xFFFFFFU) {}
  float next() {
    // Unsigned arithmetic wraps at 32 bits, which leaves the low 24 bits kept by the mask
    // unchanged.
    s = (s * 214013U + 1744579U) & 0xFFFFFFU;
    // A float holds every 24-bit integer exactly, so the quotient is exact and stays below 1.
    return static_cast<float>(s) / 16777216.0F;
  }
  std::uint32_t s;
};

struct CarRow {
  int x0;
  std::vector<int> colours;
};

// Road rows 7-11 in order: first the start, then the colours from the leftmost car.
std::vector<CarRow> expectedCars(int seed, int level) {
  // Calls to next() must stay in the order start, then colours, row by row, because each result
  // depends on how many numbers came before it.
  Sequence seq(seed);
  std::vector<CarRow> rows;
  for (int r = 7; r <= 11; ++r) {
    CarRow row;
    // The range shrinks by 24 for each extra car, so the last pen never passes 219: level 1 starts
    // at 20 to 195 with one more car 24 further on, level 4 at 20 to 123 with four more.
    row.x0 = static_cast<int>(seq.next() * static_cast<float>(200 - 24 * level)) + 20;
    // A row holds level + 1 cars, and truncating a number below 3 and adding 1 gives colours 1 to
    // 3.
    for (int k = 0; k <= level; ++k) row.colours.push_back(static_cast<int>(seq.next() * 3.0F) + 1);
    rows.push_back(row);
  }
  return rows;
}

bool carFacesLeft(int row) { return row == 8 || row == 10 || row == 11; }

struct LevelLayout {
  int level;
  std::vector<int> logPens;     // on screen; level 4's first log lies left of it
  // Each start stands for four turtles, at pen offsets 6, 22, 38 and 54.
  std::vector<int> groupStarts;
  Runs logRuns;                 // columns covered, as the level table gives them
};

// A failure names the case by its level rather than by the struct's raw bytes.
void PrintTo(const LevelLayout& layout, std::ostream* os) { *os << "level " << layout.level; }

// Pens and runs are both written out, so they check each other: a log is 53 columns wide and
// starts 48 left of its pen, so pen 50 covers 2 to 54. The run {0, 0} of level 4 is the single
// column of left-over pixels.
const std::vector<LevelLayout>& layouts() {
  static const std::vector<LevelLayout> table{
      {1, {50, 114, 178, 242}, {8, 96, 184}, {{2, 54}, {66, 118}, {130, 182}, {194, 246}}},
      {2, {50, 138, 226}, {64, 192}, {{2, 54}, {90, 142}, {178, 230}}},
      {3, {50, 138, 226}, {120}, {{2, 54}, {90, 142}, {178, 230}}},
      {4, {121}, {120}, {{0, 0}, {73, 125}}},
  };
  return table;
}

// The whole screen but the status line, as the set-up must leave it.
video::VideoMemory expectedPicture(const LevelLayout& L, const std::vector<CarRow>& cars) {
  using namespace testing;
  // All pixels start at 0, so anything the set-up draws beyond the shapes below counts as wrong.
  video::VideoMemory v{};
  // The bank must be filled first, because the five bays are then cut out of it.
  fillRect(v, 0, 0, 255, 33, 1);
  for (int i = 0; i <= 4; ++i) fillRect(v, 23 + 48 * i, 12, 47 + 48 * i, 33, 0);
  // Two nested one-pixel frames make a border two pixels thick: 266 to 319 by 0 to 177, then 267
  // to 318 by 1 to 176.
  for (int d = 0; d <= 1; ++d) {
    fillRect(v, 266 + d, d, 319 - d, d, 1);
    fillRect(v, 266 + d, 177 - d, 319 - d, 177 - d, 1);
    fillRect(v, 266 + d, d, 266 + d, 177 - d, 1);
    fillRect(v, 319 - d, d, 319 - d, 177 - d, 1);
  }
  fillRect(v, 0, 95, 255, 105, 3);
  fillRect(v, 0, 167, 255, 177, 3);
  for (int j = 0; j <= 3; ++j) stamp(v, kFrogPicture, 285, 20 + 40 * j, 1);
  for (int row : {1, 3, 4}) {
    for (int pen : L.logPens) stamp(v, kLogPicture, pen + kLogLeft, top(row), 2);
    if (L.level == 4)
      for (int dy : {0, 8, 10}) video::setPixel(v, 0, top(row) + dy, 2);
  }
  for (int row : {2, 5})
    for (int g : L.groupStarts)
      for (int o : {6, 22, 38, 54}) stamp(v, kTurtlePicture, g + o + kTurtleLeft, top(row), 3);
  for (int r = 7; r <= 11; ++r) {
    const auto& row = cars[static_cast<std::size_t>(r - 7)];
    for (std::size_t k = 0; k < row.colours.size(); ++k) {
      // Cars are 22 columns wide and their pens 24 apart, which leaves two empty columns between
      // neighbours.
      const int pen = row.x0 + 24 * static_cast<int>(k);
      if (carFacesLeft(r))
        stamp(v, kCarLeftPicture, pen + kCarLeftLeft, top(r), row.colours[k]);
      else
        stamp(v, kCarRightPicture, pen + kCarRightLeft, top(r), row.colours[k]);
    }
  }
  return v;
}

class PlayfieldLevel : public ::testing::TestWithParam<LevelLayout> {};

// Compares the screen with the expected picture pixel by pixel, then measures the occupied columns
// again without using the sprite pictures.
TEST_P(PlayfieldLevel, SetUpDrawsExactlyTheLevelsPicture) {
  const LevelLayout& L = GetParam();
  constexpr int kSeed = 4711;
  GameFixture f(kSeed);
  f.g.skillLevel = static_cast<float>(L.level);
  setUpGame(f.m, f.g);
  setUpLanes(f.m, f.g);
  ASSERT_EQ(f.g.level, L.level);
  EXPECT_EQ(f.g.homesFilled, 0);

  // The expected sequence begins right after seeding, so a random draw made in the set-up ahead of
  // the cars would shift every row and fail here.
  const auto cars = expectedCars(kSeed, L.level);
  const auto want = expectedPicture(L, cars);
  // Mismatches are counted and only the first is described, so a shifted sprite gives one readable
  // failure instead of hundreds.
  int wrong = 0;
  std::string first;
  for (int y = 0; y < 200; ++y) {
    if (y >= 184 && y <= 191) continue;  // the status line, checked as text
    for (int x = 0; x < 320; ++x)
      if (f.pixel(x, y) != video::pixelAt(want, x, y)) {
        if (wrong++ == 0)
          first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(f.pixel(x, y)) +
                  ", wants " + std::to_string(video::pixelAt(want, x, y));
      }
  }
  EXPECT_EQ(wrong, 0) << "first wrong pixel " << first;

  // The coverage of the level table, read back from the screen alone.
  for (int row : {1, 3, 4}) EXPECT_EQ(testing::occupiedColumns(f.vram(), top(row)), L.logRuns) << "row " << row;
  Runs turtles;
  for (int g : L.groupStarts)
    for (int o : {6, 22, 38, 54}) turtles.emplace_back(g + o - 7, g + o + 4);
  for (int row : {2, 5}) EXPECT_EQ(testing::occupiedColumns(f.vram(), top(row)), turtles) << "row " << row;
  for (int r = 7; r <= 11; ++r) {
    const auto& row = cars[static_cast<std::size_t>(r - 7)];
    EXPECT_GE(row.x0, 20);
    EXPECT_LE(row.x0, 20 + 200 - 24 * L.level - 1);
    Runs want_runs;
    for (int k = 0; k <= L.level; ++k) {
      const int pen = row.x0 + 24 * k;
      // Both facings cover 22 columns, but the pen sits 14 columns in from the left edge when
      // facing left and 7 when facing right.
      want_runs.emplace_back(carFacesLeft(r) ? pen - 14 : pen - 7, carFacesLeft(r) ? pen + 7 : pen + 14);
    }
    const auto runs = testing::occupiedColumns(f.vram(), top(r));
    EXPECT_EQ(runs, want_runs) << "row " << r;
    // Calling back() on an empty vector is undefined, so the test has to stop here if the row has
    // no cars.
    ASSERT_FALSE(runs.empty());
    EXPECT_LE(runs.back().second, 233);
  }
  for (int r = 1; r <= 11; ++r) {
    // Nothing reaches x = 255, and the first scan line of every lane is empty.
    if (r != 6) {
      for (int y = top(r); y <= top(r) + 10; ++y) EXPECT_EQ(f.pixel(255, y), 0) << "row " << r;
    }
    for (int x = 0; x < 256; ++x) ASSERT_EQ(f.pixel(x, 12 * r + 22), 0) << "row " << r << " x " << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, PlayfieldLevel, ::testing::ValuesIn(layouts()),
                         [](const auto& p) { return "Level" + std::to_string(p.param.level); });

TEST(PlayfieldQuirk, LevelFoursHiddenLogsLeaveThreeRedPixelsThatTravelWithTheirRows) {
  GameFixture f;
  f.g.skillLevel = 4.0F;
  setUpGame(f.m, f.g);
  setUpLanes(f.m, f.g);
  for (int row : {1, 3, 4}) {
    SCOPED_TRACE(row);
    for (int y = top(row) - 1; y <= top(row) + 10; ++y) {
      const bool red = y == top(row) || y == top(row) + 8 || y == top(row) + 10;
      EXPECT_EQ(f.pixel(0, y), red ? 2 : 0) << "y " << y;
      EXPECT_EQ(f.pixel(1, y), 0) << "y " << y;
    }
  }
  // A single scroll moves each row by its own step, and the pixels must go with it, since they are
  // part of the lane's picture.
  scroller::scrollLanes(f.m);
  // Rows 1 and 3 move right by 8 and 16, row 4 left by 8, wrapping to x = 248.
  const std::pair<int, int> moved[] = {{1, 8}, {3, 16}, {4, 248}};
  for (auto [row, x] : moved)
    for (int dy : {0, 8, 10}) EXPECT_EQ(f.pixel(x, top(row) + dy), 2) << "row " << row;
}

TEST(PlayfieldRandom, CarsDrawTheStartOfEachRowBeforeItsColours) {
  // A generator used in another order would place or colour the cars differently; pin a few by hand.
  constexpr int kSeed = 99;
  GameFixture f(kSeed);
  setUpGame(f.m, f.g);
  setUpLanes(f.m, f.g);
  const auto cars = expectedCars(kSeed, 1);
  for (int r = 7; r <= 11; ++r) {
    const auto& row = cars[static_cast<std::size_t>(r - 7)];
    SCOPED_TRACE(r);
    // The bottom rows of a car are solid from its first to its last column.
    for (int k = 0; k <= 1; ++k) EXPECT_EQ(f.pixel(row.x0 + 24 * k, top(r) + 7), row.colours[static_cast<std::size_t>(k)]);
    // The column just left of the first car must be empty: its picture starts at pen - 14 or pen -
    // 7, depending on the facing.
    EXPECT_EQ(f.pixel(row.x0 - (carFacesLeft(r) ? 15 : 8), top(r) + 7), 0);
  }
  // Exactly 15 numbers were drawn at level 1.
  Sequence seq(kSeed);
  // Five rows each take one start and two colours, so the machine's next number must be the
  // sixteenth of the sequence.
  for (int i = 0; i < 15; ++i) seq.next();
  EXPECT_FLOAT_EQ(machine::randomNumber(f.m, 1.0F), seq.next());
}

// The status line, row 24: labels, score field from column 12, time field from column 28.
class StatusLine : public ::testing::Test {
 protected:
  // No frog is started here, so the time field is still blank when each test begins.
  void SetUp() override {
    setUpGame(f.m, f.g);
    setUpLanes(f.m, f.g);
  }
  GameFixture f;
};

TEST_F(StatusLine, ShowsTheLabelsThenTheFullTime) {
  EXPECT_EQ(f.textRow(24), "     SCORE: 0         TIME:             ");
  startFrog(f.m, f.g);
  EXPECT_EQ(f.textRow(24), "     SCORE: 0         TIME: 80          ");
  EXPECT_EQ(f.g.timeLeft, 80);
  EXPECT_EQ(f.g.frogX, 120);
  EXPECT_EQ(f.g.frogRow, 12);
}

TEST_F(StatusLine, NumbersOverwriteTheLabelsZeroAndLeaveNoStaleDigit) {
  struct Case {
    float delta;
    const char* row;
  };
  // The deltas add up from a score of 0, so the order matters. Going from 100 to 80 is the step
  // that would leave an old digit behind.
  const Case cases[] = {
      {20.0F, "     SCORE: 20        TIME:             "},
      {80.0F, "     SCORE: 100       TIME:             "},
      {-20.0F, "     SCORE: 80        TIME:             "},
      {9920.0F, "     SCORE: 10000     TIME:             "},
  };
  for (const auto& c : cases) {
    f.g.scoreDelta = c.delta;
    addScore(f.m, f.g);
    EXPECT_EQ(f.textRow(24), c.row) << c.delta;
  }
  // Columns count from 1, so column 28 is index 27 in the string. The 9 printed over the 10 must
  // also wipe the old 0.
  video::locate(f.m, 24, 28);
  video::printNumber(f.m, 10);
  EXPECT_EQ(f.textRow(24).substr(27), " 10          ");
  video::locate(f.m, 24, 28);
  video::printNumber(f.m, 9);
  EXPECT_EQ(f.textRow(24).substr(27), " 9           ");
}

// Expected result of setUpGame for one skill setting. Each whole level skipped is worth 4450, so
// skill 4 gives 3 * 4450 = 13350; at 2.5 the level is cut to 2 while the fraction still raises the
// score.
struct Credit {
  float skill;
  float score;
  int level;
  const char* field;
};

// GoogleTest finds this overload through the argument's namespace, so it must stay beside Credit.
void PrintTo(const Credit& c, std::ostream* os) {
  *os << "skill " << c.skill << " (score " << c.score << ", level " << c.level << ")";
}

class SkillCredit : public ::testing::TestWithParam<Credit> {};

TEST_P(SkillCredit, CountsUpTheSkippedLevels) {
  const Credit& c = GetParam();
  GameFixture f;
  f.g.skillLevel = c.skill;
  // Left-over values from an earlier game, which the set-up has to replace: skill 1 must end with
  // score 0 and five lives.
  f.g.score = 777.0F;
  f.g.lives = 2;
  setUpGame(f.m, f.g);
  EXPECT_EQ(f.g.score, c.score);
  EXPECT_EQ(f.g.level, c.level);
  EXPECT_EQ(f.g.lives, 5);
  EXPECT_EQ(f.textRow(24).substr(0, 22), c.field);
}

INSTANTIATE_TEST_SUITE_P(Skills, SkillCredit,
                         ::testing::Values(Credit{1.0F, 0.0F, 1, "     SCORE: 0         "},
                                           Credit{2.0F, 4450.0F, 2, "     SCORE: 4450      "},
                                           Credit{2.5F, 5050.0F, 2, "     SCORE: 5050      "},
                                           Credit{4.0F, 13350.0F, 4, "     SCORE: 13350     "}),
                         [](const auto& p) {
                           // Test names may hold only letters, digits and underscores, so the
                           // skill is scaled by ten: 2.5 becomes Skill25.
                           return "Skill" + std::to_string(static_cast<int>(p.param.skill * 10));
                         });

TEST(PlayfieldLanes, ClearLanesEmptiesHomesRiverAndRoadButNotTheirEdges) {
  GameFixture f;
  setUpGame(f.m, f.g);
  setUpLanes(f.m, f.g);
  video::fillBox(f.m, 120, 23, 133, 33, 1);  // a frog at home, roughly
  clearLanes(f.m);
  for (int i = 0; i <= 4; ++i)
    for (int y = 12; y <= 33; ++y) EXPECT_EQ(f.pixel(23 + 48 * i, y), 0);
  // The first bay spans columns 23 to 47, so these two pixels are the bank on either side of it.
  EXPECT_EQ(f.pixel(22, 20), 1);
  EXPECT_EQ(f.pixel(48, 20), 1);
  for (int y = 35; y <= 166; ++y) {
    const int want = y >= 95 && y <= 105 ? 3 : 0;
    for (int x = 0; x < 256; x += 5) ASSERT_EQ(f.pixel(x, y), want) << x << "," << y;
  }
  // The start strip begins on the line right after the cleared area and must keep its colour.
  EXPECT_EQ(f.pixel(0, 167), 3);
}

}  // namespace
}  // namespace leaper::game
