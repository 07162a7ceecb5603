// The playfield: the lane steps, the fixed parts drawn at the start of a game, the river and road filled for a
// level, and the start of every frog.
#include "game/playfield.hpp"
#include "game/status_line.hpp"

#include <array>
#include <string>

#include "machine/input/key_reads.hpp"
#include "machine/machine.hpp"
#include "machine/rounding.hpp"
#include "machine/video/draw_string.hpp"

namespace leaper::game {
namespace {

using files::RaisePlace;
using machine::roundToInteger;

// Pixels per game tick: entries 0-6 carry a frog in rows 0-6 (eight times the row's scroller speed); the signs of
// entries 8-12 give the facing of the cars in road rows 7-11.
constexpr std::array<int, 13> kLaneStep{0, 8, -8, 16, -8, 16, 0, 8, 0, -8, 16, -16, -8};

constexpr bool isLogRow(int row) { return row == 1 || row == 3 || row == 4; }

constexpr std::array<float, 4> kTurtleOffsets{6.0F, 22.0F, 38.0F, 54.0F};

void plot(machine::Machine& m, float x, float y) {
  video::plotPoint(m, roundToInteger(x, RaisePlace::PlotPoint), roundToInteger(y, RaisePlace::PlotPoint), 3);
}

// Eight times the nearest whole number of words in a share of the field, as the game computes it.
float spacingFor(float width, float count) {
  const int words = machine::floorOf(width / count, RaisePlace::LaneSpacing);
  return 8.0F * static_cast<float>(machine::floorOf(static_cast<float>(words) * 0.125F + 0.5F, RaisePlace::LaneSpacing));
}

void drawLogs(machine::Machine& m, int level, float y) {
  float nLogs = 4.0F;
  if (level > 1) nLogs -= 1.0F;
  if (level == 4) nLogs -= 1.0F;
  const float spacing = spacingFor(263.0F, nLogs);
  const float first = nLogs == 2.0F ? -7.0F : 50.0F;
  for (float i = 0.0F; i <= nLogs - 1.0F; i += 1.0F) {
    const float x = first + i * spacing;
    plot(m, x, y);
    video::drawString(m, logShape);
    video::paintRegion(m, roundToInteger(x - 9.0F, RaisePlace::LogPaint), roundToInteger(y + 5.0F, RaisePlace::LogPaint), 2, 2);
    video::drawString(m, logBark);
  }
}

void drawTurtles(machine::Machine& m, int level, float y) {
  float nGroups = 4.0F - static_cast<float>(level);
  if (level == 4) nGroups += 1.0F;
  const float spacing = spacingFor(256.0F, nGroups);
  const float first = nGroups == 3.0F ? 8.0F : nGroups == 2.0F ? 64.0F : 120.0F;
  for (float i = 0.0F; i <= nGroups - 1.0F; i += 1.0F) {
    const float g = first + i * spacing;
    for (float o : kTurtleOffsets) {
      plot(m, g + o, y);
      video::drawString(m, turtleShape);
      video::paintRegion(m, roundToInteger(g + o, RaisePlace::TurtlePaint), roundToInteger(y + 3.0F, RaisePlace::TurtlePaint), 3, 3);
    }
  }
}

// One road row: a random start, then level + 1 cars of random colours, each drawn where the last one left the pen.
void drawCars(machine::Machine& m, const GameState& g, int row) {
  const float y = static_cast<float>(spotTop(row));
  const float u = machine::randomNumber(m, 1.0F);
  const float x0 = static_cast<float>(machine::floorOf(u * (200.0F - 24.0F * static_cast<float>(g.level)), RaisePlace::CarStart)) + 20.0F;
  plot(m, x0, y);
  const std::string_view shape = g.laneStep[static_cast<std::size_t>(row + 1)] < 0 ? carLeft : carRight;
  std::string car = "C 0";
  car += shape;
  for (int k = 0; k <= g.level; ++k) {
    const int colour = machine::floorOf(machine::randomNumber(m, 1.0F) * 3.0F, RaisePlace::CarColour) + 1;
    car[2] = static_cast<char>('0' + colour);
    video::drawString(m, car);
  }
}

}  // namespace

void setLaneSteps(GameState& g) { g.laneStep = kLaneStep; }

void setUpGame(machine::Machine& m, GameState& g) {
  video::clearScreen(m);
  video::fillBox(m, 0, 0, 255, 33, 1);
  clearLanes(m);
  video::drawBox(m, 266, 0, 319, 177, 1);
  video::drawBox(m, 267, 1, 318, 176, 1);
  video::fillBox(m, 0, 95, 255, 105, 3);
  video::fillBox(m, 0, 167, 255, 177, 3);
  g.score = 0.0F;
  g.lives = 5;
  g.level = 1;
  drawStatus(m);
  // The head start of a higher skill level, counted up on the status line level by level.
  g.score = 1200.0F * (g.skillLevel - 1.0F);
  for (float i = 1.0F; i <= g.skillLevel - 1.0F; i += 1.0F) {
    for (int home = 0; home < 5; ++home) {
      g.scoreDelta = 250.0F;
      addScore(m, g);
    }
    g.scoreDelta = 2000.0F;
    addScore(m, g);
    g.level += 1;
  }
}

void clearLanes(machine::Machine& m) {
  for (int i = 0; i <= 4; ++i) video::fillBox(m, 23 + 48 * i, 12, 47 + 48 * i, 33, 0);
  video::fillBox(m, 0, 35, 255, 94, 0);
  video::fillBox(m, 0, 106, 255, 166, 0);
}

void setUpLanes(machine::Machine& m, GameState& g) {
  g.homesFilled = 0;
  for (int row = kRiverFirstRow; row <= kRiverLastRow; ++row) {
    const float y = static_cast<float>(spotTop(row));
    if (isLogRow(row))
      drawLogs(m, g.level, y);
    else
      drawTurtles(m, g.level, y);
  }
  for (int row = kRoadFirstRow; row <= kRoadLastRow; ++row) drawCars(m, g, row);
}

void startFrog(machine::Machine& m, GameState& g) {
  input::flushKeyboard(m);
  spinDelay(m, 100.0F);
  video::locate(m, 24, 29);
  video::printText(m, "80");
  g.frogX = 120;
  g.frogRow = kStartRow;
  g.timeLeft = 80;
}

}  // namespace leaper::game
