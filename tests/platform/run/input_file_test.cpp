// Input files read whole within a limit: a device without end, a pipe nobody writes to and a folder never make
// the program wait or grow.
#include "platform/run/input_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/scratch_directory.hpp"

namespace leaper::platform::run {
namespace {

using leaper::testing::putFileBytes;

class InputFile : public leaper::testing::ScratchDirectory {};

// What reading gives: the bytes, or the fault (a reason, or "too large").
std::string outcome(const std::string& path, std::size_t limit) {
  try {
    return "bytes " + readInputFile(path, limit);
  } catch (const InputFileError& e) {
    return e.tooLarge() ? std::string("too large") : std::string("fault ") + e.what();
  }
}

TEST_F(InputFile, ReadsUpToItsLimitAndRefusesWhatCannotBeReadOrNeverEnds) {
  putFileBytes("four", "abcd");
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  std::filesystem::create_directory("folder");
  const struct {
    const char* path;
    std::size_t limit;
    std::string expected;
  } cases[] = {
      {"four", 4, "bytes abcd"},
      {"four", 3, "too large"},
      {"/dev/zero", 1 << 20, "too large"},
      {"pipe", 16, "bytes "},  // no writer: read as empty at once instead of waiting
      {"folder", 16, "fault it is a directory"},
      {"missing", 16, "fault No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(outcome(c.path, c.limit), c.expected);
  }
}

}  // namespace
}  // namespace leaper::platform::run
