// Two runs that save into one folder: the entries this run added join the table another run left on disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scores/high_scores.hpp"
#include "scores/score_tables.hpp"

namespace leaper::scores {
namespace {

using testing::names;
using testing::tableOf;

// An entry counts as added when `now` holds it more often than `loaded` does; only those go into
// the table on disk. In the restored case A and B were loaded, so they are not put back although
// the disk lacks them, and only 850 X joins 500 OLD. With A loaded twice and held three times, one
// A is added to the one on disk, giving two.
TEST(HighScoreMerge, TheEntriesThisRunAddedJoinTheTableOnDiskByTheTopTenRule) {
  const struct {
    const char* what;
    // The table another run left, the table as this run first read it, and the table this run
    // holds when it saves.
    std::vector<HighScoreEntry> onDisk, loaded, now;
    std::vector<std::string> merged;
  } cases[] = {
      {"another run saved its entry meanwhile",
       {{900, "A"}, {870, "Y"}, {800, "B"}},
       {{900, "A"}, {800, "B"}},
       {{900, "A"}, {850, "X"}, {800, "B"}},
       {"900 A", "870 Y", "850 X", "800 B"}},
      {"the table was restored from an older copy", {{500, "OLD"}}, {{900, "A"}, {800, "B"}},
       {{900, "A"}, {850, "X"}, {800, "B"}}, {"850 X", "500 OLD"}},
      {"an added score equal to one on disk goes after it", {{850, "Y"}}, {}, {{850, "X"}}, {"850 Y", "850 X"}},
      {"two added entries keep their order", {{1000, "Y"}}, {}, {{900, "X1"}, {900, "X2"}},
       {"1000 Y", "900 X1", "900 X2"}},
      {"a loaded entry twice over accounts for two equal entries only", {{900, "A"}},
       {{900, "A"}, {900, "A"}}, {{900, "A"}, {900, "A"}, {900, "A"}}, {"900 A", "900 A"}},
      {"a full table above the added score keeps it out",
       {{10, "1"}, {10, "2"}, {10, "3"}, {10, "4"}, {10, "5"}, {10, "6"}, {10, "7"}, {10, "8"}, {10, "9"}, {10, "10"}},
       {}, {{10, "X"}},
       {"10 1", "10 2", "10 3", "10 4", "10 5", "10 6", "10 7", "10 8", "10 9", "10 10"}},
      {"nothing added leaves the table on disk", {{700, "Y"}}, {{900, "A"}}, {{900, "A"}}, {"700 Y"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Comparing the names in order checks both which entries are kept and where equal scores fall.
    EXPECT_EQ(names(mergeHighScores(tableOf(c.onDisk), tableOf(c.loaded), tableOf(c.now))), c.merged);
  }
}

}  // namespace
}  // namespace leaper::scores
