// Runs the real binary in a fresh folder of its own, with a script, and reads back what it left there.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

  // Starts the binary in the folder as run does (the arguments simple words, split at spaces), without waiting for
  // it, for a test that signals it or limits it: `fileSizeLimit` refuses writes past that many bytes in any file
  // (File too large), as a full disk refuses them.
  pid_t start(const std::string& arguments, std::optional<rlim_t> fileSizeLimit = std::nullopt) const {
    std::vector<std::string> words{LEAPER_BINARY};
    for (std::size_t at = 0; at < arguments.size();) {
      const std::size_t end = std::min(arguments.find(' ', at), arguments.size());
      if (end > at) words.push_back(arguments.substr(at, end - at));
      at = end + 1;
    }
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string out = (dir_ / "stdout.txt").string(), err = (dir_ / "stderr.txt").string();
    // Made anew by the child: what an earlier run said is gone before this one starts.
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int in = ::open("/dev/null", O_RDONLY);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (::chdir(dir_.c_str()) != 0 || in < 0 || o < 0 || e < 0 || ::dup2(in, 0) < 0 || ::dup2(o, 1) < 0 ||
        ::dup2(e, 2) < 0)
      ::_exit(127);
    if (fileSizeLimit) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{*fileSizeLimit, *fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execv(LEAPER_BINARY, argv.data());
    ::_exit(127);
  }

  // The outcome of a run started with start, once it has ended; nullopt, the run killed, when it has not ended
  // within `limit`.
  std::optional<RunOutcome> endsWithin(pid_t pid, std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int raw = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(pid, &raw, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (ended != pid) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &raw, 0);
      return std::nullopt;
    }
    RunOutcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = contents("stdout.txt");
    r.err = contents("stderr.txt");
    return r;
  }

  // Waits up to five seconds for the file to hold `text`; whether it does.
  bool comesTo(const std::string& name, const std::string& text) const {
    for (int i = 0; i < 500; ++i) {
      if (contents(name).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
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
