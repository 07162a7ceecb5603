// Tables written out as lists, for the tests of the top ten: a table from its first entries, and the entries
// of a table that hold a score, as "score name".
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "scores/high_scores.hpp"

namespace leaper::scores::testing {

inline HighScoreTable tableOf(const std::vector<HighScoreEntry>& entries) {
  HighScoreTable t;
  std::copy(entries.begin(), entries.end(), t.begin());
  return t;
}

inline std::vector<std::string> names(const HighScoreTable& t) {
  std::vector<std::string> out;
  for (const auto& e : t)
    if (e.score != 0) out.push_back(std::to_string(static_cast<int>(e.score)) + " " + e.name);
  return out;
}

}  // namespace leaper::scores::testing
