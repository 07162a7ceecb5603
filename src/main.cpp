// Leaper's entry point: the command line, the run it asks for, and the exit status.
#include <cstdio>
#include <new>
#include <variant>

#include "entry/command_line.hpp"
#include "entry/native_run.hpp"

int main(int argc, char** argv) try {
  auto line = leaper::entry::readCommandLine(argc, argv);
  if (const int* status = std::get_if<int>(&line)) return *status;
  return leaper::entry::runNative(std::get<leaper::entry::CommandLine>(line));
} catch (const std::bad_alloc&) {
  std::fputs("leaper: out of memory\n", stderr);
  return 1;
}
