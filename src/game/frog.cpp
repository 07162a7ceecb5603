// The frog: every collision is a test of the pixels captured under its spot just before it was drawn there.
#include "game/frog.hpp"

#include <string_view>

#include "game/playfield.hpp"
#include "game/status_line.hpp"
#include "machine/machine.hpp"
#include "machine/sound/music_string.hpp"
#include "machine/video/draw_string.hpp"

namespace leaper::game {
namespace {

using video::PutAction;

constexpr int kMaxX = 239;
constexpr std::string_view kLevelTune = "P2L8C.CL16CL8D.GL16FL8EL4C";

// Words 2 + 2k and 3 + 2k hold pixel row k: its left 8 pixels and its right 6.
std::uint16_t leftWord(const video::PixelBlock& b, int k) { return b.word(static_cast<std::size_t>(2 + 2 * k)); }
std::uint16_t rightWord(const video::PixelBlock& b, int k) { return b.word(static_cast<std::size_t>(3 + 2 * k)); }

// Erases the frog by writing back the pixels last captured in underFrog, so y has to be the top of
// the spot they came from.
void restoreSpot(machine::Machine& m, const GameState& g, int y) { video::putBlock(m, g.frogX, y, g.underFrog, PutAction::Set); }

}  // namespace

Support footingSupport(const video::PixelBlock& block) {
  Support s;
  for (int k = 0; k < kSpotHeight; ++k) {
    if (leftWord(block, k) != 0) ++s.left;
    if (rightWord(block, k) != 0) ++s.right;
  }
  return s;
}

bool spotIsClear(const video::PixelBlock& block) {
  for (int k = 0; k < kSpotHeight; ++k)
    if (leftWord(block, k) != 0 || rightWord(block, k) != 0) return false;
  return true;
}

// A road row needs every captured pixel blank; a river row needs at least 4 pixel rows with
// something in them in each half, so left 5 and right 3 fails.
bool hasFooting(const video::PixelBlock& block, int row) {
  if (isRoadRow(row)) return spotIsClear(block);
  if (isRiverRow(row)) {
    const Support s = footingSupport(block);
    return s.left >= 4 && s.right >= 4;
  }
  return true;
}

void drawFrog(machine::Machine& m, int x, int y) {
  video::plotPoint(m, x + 6, y, 3);
  video::drawString(m, frogShape);
}

void placeFrog(machine::Machine& m, GameState& g) {
  g.frogY = spotTop(g.frogRow);
  // Captured before drawing: otherwise the frog's own pixels would count in the footing test and
  // come back when the spot is restored.
  video::getBlock(m, g.frogX, g.frogY, g.frogX + kSpotWidth - 1, g.frogY + kSpotHeight - 1, g.underFrog);
  drawFrog(m, g.frogX, g.frogY);
}

bool checkFooting(machine::Machine& m, GameState& g) {
  if (hasFooting(g.underFrog, g.frogRow)) return true;
  loseFrog(m, g);
  return false;
}

// A sideways hop that would leave 0 to 239 is dropped: from 223 a right hop reaches 239, from 224
// the frog stays.
void planMove(GameState& g) {
  g.nextX = g.frogX;
  g.nextRow = g.frogRow;
  if (g.keyCode == kHopUp) g.nextRow = g.frogRow - 1;
  if (g.keyCode == kHopLeft && g.frogX - 16 >= 0) g.nextX = g.frogX - 16;
  if (g.keyCode == kHopRight && g.frogX + 16 < 240) g.nextX = g.frogX + 16;
  if (g.keyCode == kHopDown && g.frogRow != kStartRow) g.nextRow = g.frogRow + 1;
}

// Works on the nextX that planMove set. False means loseFrog has already run.
bool carryFrog(machine::Machine& m, GameState& g) {
  if (g.frogRow > kMedianRow) {
    restoreSpot(m, g, g.frogY);
    return true;
  }
  // Hops up and down skip the lane's drift. The drift can pass the edge where a hop cannot: nextX
  // 238 with a step of 4 gives 242, and the frog is lost.
  if (g.keyCode != kHopUp && g.keyCode != kHopDown) g.nextX += g.laneStep[static_cast<std::size_t>(g.frogRow)];
  if (g.nextX < 0 || g.nextX > kMaxX) {
    loseFrog(m, g);
    return false;
  }
  // Without a key the frog stays drawn and the lane scroller carries its image along.
  if (g.keyCode != 0) restoreSpot(m, g, g.frogY);
  return true;
}

void enterHome(machine::Machine& m, GameState& g) {
  // underFrog still holds row 1's pixels here; the capture below overwrites them, so this restore
  // has to come first.
  restoreSpot(m, g, spotTop(1));
  const int y = spotTop(kHomeRow);
  video::getBlock(m, g.frogX, y, g.frogX + kSpotWidth - 1, y + kSpotHeight - 1, g.underFrog);
  drawFrog(m, g.frogX, y);
  if (!spotIsClear(g.underFrog)) {
    // loseFrog flashes the frog at frogY, which has to be the home's top now that underFrog holds
    // the home's pixels.
    g.frogY = y;
    loseFrog(m, g);
    return;
  }
  g.scoreDelta = 250.0F;
  addScore(m, g);
  g.homesFilled += 1;
  for (int f = 250; f <= 350; f += 10) sound::playTone(m, f, 1.0);
  if (g.homesFilled != 5)
    startFrog(m, g);
  else
    completeLevel(m, g);
}

void loseFrog(machine::Machine& m, GameState& g) {
  // The frog flashes while the tone falls; the lanes stand still.
  for (int f = 700; f >= 300; f -= 20) {
    drawFrog(m, g.frogX, g.frogY);
    restoreSpot(m, g, g.frogY);
    sound::playTone(m, f, 1.0);
  }
  g.lives -= 1;
  // After the last life no new frog is started, and lives stays at 0.
  if (g.lives == 0) return;
  // Uses the count already lowered: going from 3 lives to 2 clears y 60 to 70.
  video::fillBox(m, 285, 40 * g.lives - 20, 298, 40 * g.lives - 10, 0);
  startFrog(m, g);
}

void completeLevel(machine::Machine& m, GameState& g) {
  g.scoreDelta = 2000.0F;
  addScore(m, g);
  sound::playMusic(m, kLevelTune);
  // Raised before setUpLanes, which is thus handed the new level; level 4 repeats.
  if (g.level < 4) g.level += 1;
  clearLanes(m);
  setUpLanes(m, g);
  startFrog(m, g);
}

}  // namespace leaper::game
