// The end of a lost game: the pause, the signal, the announcement, the name of a top-ten score and the table.
#include <string>
#include <utility>

#include "scores/game_over.hpp"
#include "scores/high_scores.hpp"
#include "machine/input/key_reads.hpp"
#include "machine/input/line_editor.hpp"
#include "machine/machine.hpp"

namespace leaper::scores {
namespace {

// Plays out the end of a lost game and keeps the score table in order, highest first. showGameOver
// compares the score with the table's last entry; if it is higher, enterTopTen asks for a name and
// enterHighScore puts the entry in the last place and sorts it upwards, before listTable prints
// the result. The table is the caller's and is changed in place, and it must already be sorted,
// since only its last entry is compared.
constexpr int kLast = 9;

void printEmptyLines(machine::Machine& m, int n) {
  for (int i = 0; i < n; ++i) video::printLineEnd(m);
}

void soundGameOver(machine::Machine& m) {
  for (int i = 0; i < 4; ++i) {
    sound::playTone(m, 100, 3);
    sound::playTone(m, 300, 3);
  }
}

void enterTopTen(machine::Machine& m, float score, HighScoreTable& table) {
  video::printText(m, "YOUR SCORE IS IN THE TOP TEN", video::LineEnding::LineEnd);
  printEmptyLines(m, 1);
  // Keys pressed during the game or the pause must not become part of the name.
  input::flushKeyboard(m);
  enterHighScore(table, {score, input::inputLine(m, "ENTER YOUR NAME PLEASE: ", true)});
  printEmptyLines(m, 2);
}

void listTable(machine::Machine& m, const HighScoreTable& table) {
  for (const auto& entry : table) {
    // A zero score marks the end of the filled places; sorting has moved such entries behind the
    // positive scores.
    if (entry.score == 0.0F) break;
    video::printUsing(m, "######   ", entry.score);
    video::printText(m, entry.name, video::LineEnding::LineEnd);
  }
}

}  // namespace

void sortHighScores(HighScoreTable& table) {
  // After pass i, place i holds the highest score of those left, so the last place needs no pass
  // of its own.
  for (std::size_t i = 0; i < kLast; ++i) {
    std::size_t best = i;
    for (std::size_t k = i + 1; k < table.size(); ++k)
      if (table[k].score > table[best].score) best = k;
    if (best != i) std::swap(table[i], table[best]);
  }
}

bool enterHighScore(HighScoreTable& table, const HighScoreEntry& entry) {
  // A score equal to the last one does not get in.
  if (!(entry.score > table[kLast].score)) return false;
  table[kLast] = entry;
  sortHighScores(table);
  return true;
}

void showGameOver(machine::Machine& m, const game::GameState& g, HighScoreTable& table) {
  game::spinDelay(m, 500);
  video::clearScreen(m);
  soundGameOver(m);
  printEmptyLines(m, 2);
  video::printTab(m, 12);
  video::printText(m, " G A M E   O V E R", video::LineEnding::LineEnd);
  printEmptyLines(m, 2);
  // The same test as in enterHighScore, so a name is asked for only when it will be entered.
  if (g.score > table[kLast].score) enterTopTen(m, g.score, table);
  listTable(m, table);
}

}  // namespace leaper::scores
