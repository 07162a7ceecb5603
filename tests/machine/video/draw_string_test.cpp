// The draw-string interpreter: which pixels each command sets, where it leaves the pen, and how it fails; the
// game's sprite strings drawn and compared pixel for pixel with their pictures; and the parsed form kept for a
// text, which draws what the text does.
#include "machine/files/run_error.hpp"
#include "machine/video/draw_string.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "game/playfield.hpp"
#include "machine/video/graphics.hpp"
#include "machine/video/text_output.hpp"
#include "machine/video/video_memory.hpp"
#include "machine/devices.hpp"
#include "platform/files/posix_file_system.hpp"
#include "platform/headless/headless_platform.hpp"
#include "support/headless_machine.hpp"

namespace leaper::video {
namespace {

using Pixel = std::tuple<int, int, int>;  // x, y, colour

struct Point {
  int x;
  int y;
  bool operator==(const Point&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Point& p) { return out << '(' << p.x << ", " << p.y << ')'; }

Point penOf(const machine::Machine& m) { return {m.graphics.pointX, m.graphics.pointY}; }

std::set<Pixel> colouredPixels(const machine::Machine& m) {
  std::set<Pixel> found;
  const auto& vram = m.display.state().vram;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (const int c = pixelAt(vram, x, y); c != 0) found.emplace(x, y, c);
    }
  }
  return found;
}

std::set<Pixel> lineOf(int x1, int x2, int y, int colour) {
  std::set<Pixel> pixels;
  for (int x = x1; x <= x2; ++x) pixels.emplace(x, y, colour);
  return pixels;
}

class DrawStringTest : public ::testing::Test {
 protected:
  // The function-key labels would otherwise appear on the bottom text row.
  void SetUp() override {
    setKeyLine(m, false);
    setScreenMode(m, ScreenMode::Graphics);
  }

  // Puts the pen and ink in place without drawing anything.
  void placePen(int x, int y, int ink) {
    m.graphics.pointX = x;
    m.graphics.pointY = y;
    m.graphics.drawColour = ink;
  }

  testing::HeadlessMachine hm;
  machine::Machine& m = hm.machine;
};

struct EdgeCase {
  const char* text;
  Point start;
  int ink;
  std::set<Pixel> drawn;
  Point pen;
  int inkAfter;
  std::optional<files::ErrorCode> error = std::nullopt;
};

TEST_F(DrawStringTest, CommandsSetExactlyTheirPixelsAndLeaveThePen) {
  const auto fifthError = files::ErrorCode::IllegalFunctionCall;
  const std::vector<EdgeCase> cases{
      {"R0", {10, 10}, 1, {{10, 10, 1}}, {10, 10}, 1},
      {"BR0", {10, 10}, 1, {}, {10, 10}, 1},
      {"F3", {10, 10}, 3, {{10, 10, 3}, {11, 11, 3}, {12, 12, 3}, {13, 13, 3}}, {13, 13}, 3},
      {"BL3L0", {10, 10}, 3, {{7, 10, 3}}, {7, 10}, 3},
      {"c1r", {10, 10}, 3, {{10, 10, 1}, {11, 10, 1}}, {11, 10}, 1},
      {"C1R", {10, 10}, 3, {{10, 10, 1}, {11, 10, 1}}, {11, 10}, 1},
      {"C 3U2", {5, 5}, 1, {{5, 5, 3}, {5, 4, 3}, {5, 3, 3}}, {5, 3}, 3},
      {"L9", {3, 20}, 2, lineOf(0, 3, 20, 2), {-6, 20}, 2},
      {"L9C1R9", {3, 20}, 2, lineOf(0, 3, 20, 1), {3, 20}, 1},
      {"", {10, 10}, 2, {}, {10, 10}, 2},
      {" ;; ", {10, 10}, 2, {}, {10, 10}, 2},
      // Counts: a letter ends a command without one, blanks and semicolons vanish even between digits.
      {"R1 2", {10, 10}, 1, lineOf(10, 22, 10, 1), {22, 10}, 1},
      {"R;1;2", {10, 10}, 1, lineOf(10, 22, 10, 1), {22, 10}, 1},
      {"R5FL8", {20, 20}, 1, [] {
         auto p = lineOf(20, 25, 20, 1);
         p.merge(lineOf(18, 26, 21, 1));
         return p;
       }(), {18, 21}, 1},
      {"R+3", {10, 10}, 1, lineOf(10, 13, 10, 1), {13, 10}, 1},
      {"R-3", {10, 10}, 1, lineOf(7, 10, 10, 1), {7, 10}, 1},
      {"L", {10, 10}, 1, lineOf(9, 10, 10, 1), {9, 10}, 1},
      {"d2", {10, 10}, 1, {{10, 10, 1}, {10, 11, 1}, {10, 12, 1}}, {10, 12}, 1},
      {"E2G2H1", {10, 10}, 1, {{10, 10, 1}, {11, 9, 1}, {12, 8, 1}, {9, 9, 1}}, {9, 9}, 1},
      // A prefix flag lasts for one move only.
      {"BR2R2", {10, 10}, 1, lineOf(12, 14, 10, 1), {14, 10}, 1},
      {"BC2R2R1", {10, 10}, 1, lineOf(12, 13, 10, 2), {13, 10}, 2},
      {"NR5R1", {10, 10}, 1, lineOf(10, 15, 10, 1), {11, 10}, 1},
      // Returning from off the screen puts the pen on its edge.
      {"NL5", {-3, 10}, 1, {{0, 10, 1}}, {0, 10}, 1},
      {"NBD400", {330, -7}, 1, {}, {319, 0}, 1},
      // Errors: the moves before the fault stay drawn and the pen stays where they left it.
      {"R2Q", {10, 10}, 1, lineOf(10, 12, 10, 1), {12, 10}, 1, fifthError},
      {"R2C", {10, 10}, 1, lineOf(10, 12, 10, 1), {12, 10}, 1, fifthError},
      {"C R2", {10, 10}, 1, {}, {10, 10}, 1, fifthError},
      {"R1M20,20", {10, 10}, 1, lineOf(10, 11, 10, 1), {11, 10}, 1, fifthError},
      {"A1R2", {10, 10}, 1, {}, {10, 10}, 1, fifthError},
      {"S8R2", {10, 10}, 1, {}, {10, 10}, 1, fifthError},
      {"XR2", {10, 10}, 1, {}, {10, 10}, 1, fifthError},
      {"R1#", {10, 10}, 1, lineOf(10, 11, 10, 1), {11, 10}, 1, fifthError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    clearScreen(m);
    placePen(c.start.x, c.start.y, c.ink);
    if (c.error) {
      try {
        drawString(m, c.text);
        ADD_FAILURE() << "no run error";
      } catch (const files::RunError& e) {
        EXPECT_EQ(e.code(), *c.error);
      }
    } else {
      EXPECT_NO_THROW(drawString(m, c.text));
    }
    EXPECT_EQ(colouredPixels(m), c.drawn);
    EXPECT_EQ(penOf(m), c.pen);
    EXPECT_EQ(m.graphics.drawColour, c.inkAfter);
  }
}

TEST(DrawStringTextMode, RefusesToDrawOnTheCharacterScreen) {
  testing::HeadlessMachine hm;
  setScreenMode(hm.machine, ScreenMode::Text);
  const auto before = hm.machine.display.state().vram;
  try {
    drawString(hm.machine, "R5");
    ADD_FAILURE() << "no run error";
  } catch (const files::RunError& e) {
    EXPECT_EQ(e.code(), files::ErrorCode::IllegalFunctionCall);
  }
  EXPECT_EQ(hm.machine.display.state().vram, before);
}

// --- The sprite strings against their pictures -------------------------------------------------------------

std::vector<std::string> readPicture(const std::string& name) {
  std::ifstream in(std::string(LEAPER_FIXTURES) + "/sprites/" + name);
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) rows.push_back(line);
  }
  return rows;
}

struct Sprite {
  const char* name;
  const char* picture;
  int left;    // offset of the picture's first column from the starting pen
  int colour;  // the colour of the picture's '#' pixels
  // Draws the sprite with the pen plotted at (x, y) and checks the pens it leaves on the way.
  std::function<void(machine::Machine&, int x, int y)> draw;
};

void expectPenAt(const machine::Machine& m, int x, int y) { EXPECT_EQ(penOf(m), (Point{x, y})); }

TEST_F(DrawStringTest, SpriteStringsDrawTheirPictures) {
  using namespace game;
  const std::vector<Sprite> sprites{
      {"frog", "frog.txt", -6, 1,
       [](machine::Machine& mm, int x, int y) {
         drawString(mm, frogShape);
         expectPenAt(mm, x + 7, y + 10);
       }},
      {"turtle", "turtle.txt", -7, 3,
       [](machine::Machine& mm, int x, int y) {
         drawString(mm, turtleShape);
         expectPenAt(mm, x - 1, y);
         paintRegion(mm, x, y + 3, 3, 3);
       }},
      {"log", "log.txt", -48, 2,
       [](machine::Machine& mm, int x, int y) {
         drawString(mm, logShape);
         expectPenAt(mm, x + 1, y + 10);
         paintRegion(mm, x - 9, y + 5, 2, 2);
         drawString(mm, logBark);
         expectPenAt(mm, x - 16, y + 7);
       }},
      {"car facing right", "car_right.txt", -7, 2,
       [](machine::Machine& mm, int x, int y) {
         drawString(mm, "C 2" + std::string(carRight));
         expectPenAt(mm, x + 24, y);
       }},
      {"car facing left", "car_left.txt", -14, 3,
       [](machine::Machine& mm, int x, int y) {
         drawString(mm, "C 3" + std::string(carLeft));
         expectPenAt(mm, x + 24, y);
       }},
  };
  constexpr int x = 101;
  constexpr int y = 59;
  for (const auto& s : sprites) {
    SCOPED_TRACE(s.name);
    const auto expected = readPicture(s.picture);
    ASSERT_EQ(expected.size(), 11u) << "fixture " << s.picture;
    const int width = static_cast<int>(expected.front().size());

    clearScreen(m);
    plotPoint(m, x, y, 3);
    s.draw(m, x, y);

    // '#' the sprite's colour, '.' colour 0, anything else shown as its colour's digit.
    std::vector<std::string> actual;
    int outside = 0;
    const auto& vram = m.display.state().vram;
    for (int py = 0; py < kScreenHeight; ++py) {
      std::string row;
      for (int px = 0; px < kScreenWidth; ++px) {
        const int c = pixelAt(vram, px, py);
        const bool inBox = px >= x + s.left && px < x + s.left + width && py >= y && py < y + 11;
        if (inBox) {
          row += c == s.colour ? '#' : c == 0 ? '.' : static_cast<char>('0' + c);
        } else if (c != 0) {
          ++outside;
        }
      }
      if (py >= y && py < y + 11) actual.push_back(row);
    }
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(outside, 0) << "pixels set outside the picture";
  }
}

// A log whose pen lies left of the screen collapses onto column 0: the outline is red there, the fill starts on
// red and paints nothing, and the bark blackens the column again except at the top, y + 8 and the bottom.
TEST_F(DrawStringTest, LogLeftOfTheScreenLeavesThreeRedPixelsInColumnZero) {
  constexpr int y = 35;
  clearScreen(m);
  plotPoint(m, -7, y, 3);
  drawString(m, game::logShape);
  paintRegion(m, -7 - 9, y + 5, 2, 2);
  drawString(m, game::logBark);
  EXPECT_EQ(colouredPixels(m), (std::set<Pixel>{{0, y, 2}, {0, y + 8, 2}, {0, y + 10, 2}}));
}

// --- Parsed once --------------------------------------------------------------------------------------------

// Counts the states edits leave, as a window's watcher sees them.
struct CountingWatcher final : DisplayWatcher {
  void stateMade(const Frame&) noexcept override { ++states; }
  int states = 0;
};

// A machine of its own on a display that may be watched, in graphics mode with the pen at (20, 30) in colour 1.
struct PenMachine {
  explicit PenMachine(DisplayWatcher* watcher = nullptr) : devices(watcher) {
    setKeyLine(machine, false);
    setScreenMode(machine, ScreenMode::Graphics);
    machine.graphics.pointX = 20;
    machine.graphics.pointY = 30;
    machine.graphics.drawColour = 1;
  }
  machine::Devices devices;
  platform::files::PosixFileSystem fileSystem;
  platform::headless::HeadlessPlatform platform{devices, {}};
  machine::Machine machine{platform, devices, fileSystem};
};

TEST(DrawStringParsedOnce, ATextIsKnownByItsContentsNotItsPlace) {
  // The same memory holding another text, and more texts than the machine keeps parsed, each drawn twice: every
  // drawing is the one a machine that never saw a text before makes of it.
  std::vector<std::string> texts{"R5D5", "BR3C2U4", "NL7E2"};
  for (int k = 0; k < 40; ++k) texts.push_back("C" + std::to_string(k % 4) + "R" + std::to_string(k) + "G2");
  PenMachine used;
  char buffer[16] = "R5D5";
  for (int round = 0; round < 2; ++round) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(text);
      std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
      PenMachine fresh;
      drawString(fresh.machine, text);
      drawString(used.machine, std::string_view(buffer, text.size()));
      EXPECT_EQ(used.machine.display.state().vram, fresh.machine.display.state().vram);
      EXPECT_EQ(penOf(used.machine), penOf(fresh.machine));
      EXPECT_EQ(used.machine.graphics.drawColour, fresh.machine.graphics.drawColour);
      clearScreen(used.machine);
      used.machine.graphics.pointX = 20;
      used.machine.graphics.pointY = 30;
      used.machine.graphics.drawColour = 1;
    }
  }
}

TEST(DrawStringParsedOnce, AWatchedScreenSeesEachLineAndTheSamePixels) {
  // A window is told of the state after each line, as the pen draws them; unwatched, the lines may be made in one
  // edit, to the same pixels and pen, and a failure leaves the lines before it on both.
  for (const std::string_view text : {game::frogShape, game::carLeft, std::string_view("R3BD2L1Q")}) {
    SCOPED_TRACE(text);
    CountingWatcher watcher;
    PenMachine watched(&watcher), plain;
    const auto draw = [&](machine::Machine& m) {
      try {
        drawString(m, text);
      } catch (const files::RunError&) {
      }
    };
    const int before = watcher.states;
    draw(watched.machine);
    draw(plain.machine);
    const DrawProgram program = parseDrawString(text);
    const auto lines = std::count_if(program.steps.begin(), program.steps.end(), [](const DrawStep& s) {
      return s.kind == DrawStep::Kind::Move && !s.blind;
    });
    EXPECT_EQ(watcher.states - before, lines);
    EXPECT_EQ(watched.machine.display.state().vram, plain.machine.display.state().vram);
    EXPECT_EQ(penOf(watched.machine), penOf(plain.machine));
  }
}

}  // namespace
}  // namespace leaper::video
