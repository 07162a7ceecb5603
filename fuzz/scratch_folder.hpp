// Fuzz targets that write files work in the current folder, which is a scratch folder of their own, made once for
// the process: give libFuzzer absolute corpus paths.
#pragma once

#include <unistd.h>

#include <cstdlib>

namespace leaper::fuzzing {

inline void enterScratchFolder() {
  static const bool entered = [] {
    char pattern[] = "/tmp/leaper-fuzz-XXXXXX";
    return mkdtemp(pattern) != nullptr && chdir(pattern) == 0;
  }();
  if (!entered) std::abort();
}

}  // namespace leaper::fuzzing
