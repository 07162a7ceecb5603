// Two runs' tables made one: what this run added, entered into the table another run saved meanwhile.
#include <vector>

#include "scores/high_scores.hpp"

namespace leaper::scores {

bool operator==(const HighScoreEntry& a, const HighScoreEntry& b) { return a.score == b.score && a.name == b.name; }

HighScoreTable mergeHighScores(HighScoreTable onDisk, const HighScoreTable& loaded, const HighScoreTable& now) {
  // Each loaded entry accounts for one equal entry of `now`; what is left over this run added.
  std::vector<bool> accounted(loaded.size(), false);
  for (const auto& entry : now) {
    bool found = false;
    for (std::size_t i = 0; i < loaded.size() && !found; ++i)
      if (!accounted[i] && loaded[i] == entry) found = accounted[i] = true;
    // Best first, as `now` is sorted: an added entry goes after any on disk of its score, as a new one would.
    if (!found) enterHighScore(onDisk, entry);
  }
  return onDisk;
}

}  // namespace leaper::scores
