// The Linux binary's run, headless or in a window, as its command line asks.
#pragma once

#include "entry/command_line.hpp"

namespace leaper::entry {

// Opens the recording, plays the program and gives the exit status; a failure of the run itself (no window, no
// file system) is reported on standard error with status 1. Running out of memory is left to the caller.
int runNative(CommandLine& line);

}  // namespace leaper::entry
