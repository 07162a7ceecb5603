// Runs the real binary in a fresh folder of its own, with a script, and reads back what it left there.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/scratch_directory.hpp"

namespace leaper::testing {

struct RunOutcome {
  int status = -1;
  std::string out;
  std::string err;
};

class BinaryRun : public ::testing::Test {
 protected:
  void writeFile(const std::string& name, const std::string& bytes) const { putFileBytes(dir_ / name, bytes); }
  std::string contents(const std::string& name) const { return fileBytes(dir_ / name); }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

  // Runs the binary in the folder with the given arguments (each a simple word: no shell quoting needed).
  RunOutcome run(const std::string& arguments) const {
    const std::string command = "cd '" + dir_.string() + "' && '" LEAPER_BINARY "' " + arguments +
                                " > stdout.txt 2> stderr.txt < /dev/null";
    const int raw = std::system(command.c_str());
    RunOutcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = contents("stdout.txt");
    r.err = contents("stderr.txt");
    return r;
  }

  RunOutcome runScript(const std::string& script, const std::string& options = "") const {
    writeFile("s.txt", script);
    return run("--headless --script s.txt " + options);
  }

  // A folder of its own per run, named after the test, so that test programs running at once, from other build
  // folders too, never share one.
  static std::string folderStem() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return "leaper_e2e_" + std::string(info->test_suite_name()) + "_" + info->name() + "_";
  }
  ScratchFolder scratch_{folderStem()};
  const std::filesystem::path& dir_ = scratch_.path();  // the folder the binary runs in
};

}  // namespace leaper::testing
