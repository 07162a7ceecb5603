// Fuzzes the score-file reader: any file either loads into the ten entries or ends the run with a run error;
// the file itself is never changed by loading. The file name is the game's fixed one in the current folder, so the
// target works in a scratch folder of its own: give libFuzzer absolute corpus paths.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/headless/headless_platform.hpp"
#include "platform/files/posix_file_system.hpp"
#include "scores/high_score_file.hpp"
#include "scores/high_scores.hpp"
#include "machine/files/run_error.hpp"
#include "machine/machine.hpp"

#include "scratch_folder.hpp"

namespace {

std::string readAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  leaper::fuzzing::enterScratchFolder();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(leaper::scores::kHighScoreFileName, std::ios::binary | std::ios::trunc) << bytes;

  leaper::machine::Devices devices;
  leaper::platform::files::PosixFileSystem fileSystem;
  leaper::platform::headless::HeadlessPlatform platform{devices};
  leaper::machine::Machine machine{platform, devices, fileSystem};
  leaper::scores::HighScoreTable table;
  try {
    leaper::scores::loadHighScores(machine, table);
  } catch (const leaper::files::RunError&) {
  }
  leaper::files::closeAllFiles(machine);
  if (readAll(leaper::scores::kHighScoreFileName) != bytes) __builtin_trap();
  return 0;
}
