// The game tick: placement and footing, the safe-strip wait, countdown, click, controls, hop sound and score,
// the pace wait, the hop's planning, home or drift, the lanes' movement, the commit and the countdown.
#include "game/game_loop.hpp"

#include "game/controls.hpp"
#include "game/frog.hpp"
#include "game/playfield.hpp"
#include "game/status_line.hpp"
#include "scroller/lane_scroller.hpp"
#include "machine/machine.hpp"

namespace leaper::game {
namespace {

bool isHop(int code) { return code == kHopUp || code == kHopDown || code == kHopLeft || code == kHopRight; }

// After a frog has ended (home or lost): the next frog was started, unless that was the last life.
TickEnd frogEnded(const GameState& g) {
  if (g.lives == 0) return TickEnd{GameOutcome::GameOver, TickEntry::Place};
  return TickEnd{std::nullopt, TickEntry::Place};
}

// The countdown and the click that come before every control read, again after every pause.
void announceTick(machine::Machine& m, const GameState& g) {
  video::locate(m, 24, 28);
  video::printNumber(m, g.timeLeft);
  sound::playTone(m, 300, 0.1);
}

// The hop's sound and score, and whether the tick's pace wait is skipped (a hop up or down moves on at once).
bool hopSoundAndScore(machine::Machine& m, GameState& g) {
  if (isHop(g.keyCode)) {
    sound::playTone(m, 400, 0.5);
    sound::playTone(m, 600, 1.0);
  }
  if (g.keyCode == kHopUp) {
    g.scoreDelta = 20.0F;
    addScore(m, g);
    return true;
  }
  if (g.keyCode == kHopDown && g.frogRow != kStartRow) {
    g.scoreDelta = -20.0F;
    addScore(m, g);
    return true;
  }
  return false;
}

}  // namespace

std::optional<TickEnd> beginTick(machine::Machine& m, GameState& g, TickEntry entry) {
  if (entry == TickEntry::Place) placeFrog(m, g);
  if (!checkFooting(m, g)) return frogEnded(g);
  if (g.frogRow == kMedianRow || g.frogRow == kStartRow) spinDelay(m, g.speedSetting + 300.0F);
  announceTick(m, g);
  return std::nullopt;
}

TickEnd finishTick(machine::Machine& m, GameState& g) {
  ControlRead read = readControls(m, g);
  for (; read == ControlRead::Paused; read = readControls(m, g)) announceTick(m, g);
  if (read == ControlRead::Abort) return TickEnd{GameOutcome::Aborted, TickEntry::Place};
  if (!hopSoundAndScore(m, g)) spinDelay(m, g.speedSetting);
  planMove(g);
  if (g.nextRow == kHomeRow) {
    enterHome(m, g);
    return frogEnded(g);
  }
  if (!carryFrog(m, g)) return frogEnded(g);
  scroller::scrollLanes(m);
  g.frogX = g.nextX;
  g.frogRow = g.nextRow;
  g.timeLeft -= 1;
  if (g.timeLeft == 0) {
    loseFrog(m, g);
    return frogEnded(g);
  }
  return TickEnd{std::nullopt, g.frogRow > kMedianRow || g.keyCode != 0 ? TickEntry::Place : TickEntry::Stay};
}

TickEnd playTick(machine::Machine& m, GameState& g, TickEntry entry) {
  if (const auto early = beginTick(m, g, entry)) return *early;
  return finishTick(m, g);
}

GameOutcome runGame(machine::Machine& m, GameState& g) {
  startFrog(m, g);
  TickEntry entry = TickEntry::Place;
  for (;;) {
    const TickEnd end = playTick(m, g, entry);
    if (end.outcome) return *end.outcome;
    entry = end.next;
  }
}

}  // namespace leaper::game
