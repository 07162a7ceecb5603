// The whole program with a score file that is not a plain file: it ends at once with the fatal report instead of
// hanging on a pipe or spinning on a device, and creates nothing where a dangling link points.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/binary_run.hpp"

namespace leaper::e2e {
namespace {

namespace fs = std::filesystem;

class ScoreFilePaths : public testing::BinaryRun {};

TEST_F(ScoreFilePaths, AScoreFileThatIsNoRegularFileEndsTheRunWithItsReport) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"a named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a link to an endless device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
      {"a dangling link", [](const fs::path& p) { fs::create_symlink("away/leaper.SCO", p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path score = dir_ / "leaper.SCO";
    c.make(score);
    const auto r = runScript("0 \"k\"\n100 Enter\n200 Enter\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Bad file name in line"), std::string::npos) << r.err;
    EXPECT_FALSE(exists("away"));
    fs::remove(score);
  }
}

}  // namespace
}  // namespace leaper::e2e
