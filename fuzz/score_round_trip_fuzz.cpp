// Fuzzes the score file's round trip: whatever file loads without a run error is saved as ten entries that load
// back with the same names and the same scores to seven digits, and saving that again writes the same bytes. The
// file name is the game's fixed one in the current folder, so the target works in a scratch folder of its own:
// give libFuzzer absolute corpus paths.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "scores/high_score_file.hpp"
#include "scores/high_scores.hpp"
#include "machine/files/files.hpp"
#include "machine/files/run_error.hpp"
#include "machine/video/number_text.hpp"
#include "support/headless_machine.hpp"

#include "scratch_folder.hpp"

namespace {

using leaper::scores::HighScoreTable;
using leaper::scores::kHighScoreFileName;

std::string readAll() {
  std::ifstream in(kHighScoreFileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool load(HighScoreTable& table) {
  leaper::testing::HeadlessMachine hm;
  try {
    leaper::scores::loadHighScores(hm.machine, table);
  } catch (const leaper::files::RunError&) {
    leaper::files::closeAllFiles(hm.machine);
    return false;
  }
  return true;
}

void save(const HighScoreTable& table) {
  leaper::testing::HeadlessMachine hm;
  leaper::scores::writeHighScores(hm.machine, table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  leaper::fuzzing::enterScratchFolder();
  std::ofstream(kHighScoreFileName, std::ios::binary | std::ios::trunc)
      << std::string(reinterpret_cast<const char*>(data), size);

  HighScoreTable first;
  if (!load(first)) return 0;
  save(first);
  const std::string saved = readAll();
  HighScoreTable second;
  if (!load(second)) __builtin_trap();  // a file the game wrote always loads
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (second[i].name != first[i].name) __builtin_trap();
    if (leaper::video::numberText(second[i].score) != leaper::video::numberText(first[i].score)) __builtin_trap();
  }
  save(second);
  if (readAll() != saved) __builtin_trap();
  return 0;
}
