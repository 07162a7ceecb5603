// The top-ten table: ten entries of a score and a name, in descending order of score.
#pragma once

#include <array>
#include <string>

namespace leaper::scores {

struct HighScoreEntry {
  float score = 0.0F;
  std::string name;
};
using HighScoreTable = std::array<HighScoreEntry, 10>;

inline constexpr const char* kHighScoreFileName = "leaper.SCO";

// Orders the table by score, highest first, in one selection pass: each position in turn takes the first of the
// highest entries after it. A new entry in the last position therefore ends up after the older entries of its
// score.
void sortHighScores(HighScoreTable& table);

// The game's top-ten rule: a score above the last entry's takes the last position, and the table is sorted.
// Whether it did.
bool enterHighScore(HighScoreTable& table, const HighScoreEntry& entry);

// The table a save writes when the file on disk no longer holds the table this run loaded (another run saved in
// between, or the file was restored): the table on disk, with the entries this run added (those `now` holds
// beyond `loaded`) entered by the game's own rule, best first.
HighScoreTable mergeHighScores(HighScoreTable onDisk, const HighScoreTable& loaded, const HighScoreTable& now);

bool operator==(const HighScoreEntry& a, const HighScoreEntry& b);

}  // namespace leaper::scores
