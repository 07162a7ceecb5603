// Fuzz targets that write files work in the current folder, which is a scratch folder of their own, made once for
// the process in the temporary folder the environment names (TMPDIR, else /tmp) and removed when the process exits
// normally: give libFuzzer absolute corpus paths.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace leaper::fuzzing {

inline const std::string& scratchFolder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/leaper-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return folder;
}

inline void enterScratchFolder() {
  static const bool entered = [] {
    if (chdir(scratchFolder().c_str()) != 0) return false;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(scratchFolder(), ignored);
    });
    return true;
  }();
  if (!entered) std::abort();
}

}  // namespace leaper::fuzzing
