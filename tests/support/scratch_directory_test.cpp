// Scratch folders are made directly in the temporary folder, whatever the test's name holds.
#include "support/scratch_directory.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace leaper::testing {
namespace {

TEST(ScratchFolderName, KeepsLettersDigitsUnderscoreAndDashAndReplacesTheRest) {
  const struct {
    const char* stem;
    const char* safe;
  } cases[] = {
      {"leaper-test-", "leaper-test-"},
      {"Games/EpisodeMatchesTheProgram_Screen/0_", "Games_EpisodeMatchesTheProgram_Screen_0_"},
      {"a b.c:d\\e", "a_b_c_d_e"},
      {"../../etc", "______etc"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(safeFolderName(c.stem), c.safe) << c.stem;
}

// A parameterised test's name holds '/': its folder is still one new folder in the temporary folder.
TEST(ScratchFolder, WithSlashesInTheStemIsMadeDirectlyInTheTemporaryFolder) {
  const ScratchFolder folder{"Suite/Case/0_"};
  EXPECT_TRUE(std::filesystem::is_directory(folder.path()));
  EXPECT_EQ(folder.path().parent_path(), std::filesystem::temp_directory_path());
  EXPECT_EQ(folder.path().filename().string().rfind("Suite_Case_0_", 0), 0u) << folder.path();
}

TEST(ScratchFolder, GoesWithEverythingInItWhenTheValueGoes) {
  std::filesystem::path kept;
  {
    const ScratchFolder folder;
    kept = folder.path();
    std::filesystem::create_directories(folder / "a" / "b");
    putFileBytes(folder / "a" / "b" / "f", "x");
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
}

}  // namespace
}  // namespace leaper::testing
