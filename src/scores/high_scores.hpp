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

}  // namespace leaper::scores
