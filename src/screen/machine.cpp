// The end of a run and the fatal report.
#include "screen/machine.hpp"

#include <cstdio>
#include <string>

namespace leaper::screen {
namespace {

// "<message> in line <n>": the report of a run error, on the screen and on the terminal alike.
std::string reportOf(const RunError& error) {
  return std::string(error.message()) + " in line " + std::to_string(error.line());
}

}  // namespace

Machine::Machine(platform::Platform& p) : platform(p) {
  platform.connect(platform::Devices{display, keys, sound.timeline});
  startupEquipment = platform.equipmentByte();
}

void Machine::endProgram(RunEnd how) {
  try {
    printLineEnd(*this);
    closeAllFiles(*this);
  } catch (const RunError& error) {
    // A file that cannot be finished: the report goes to the terminal; the run ends all the same.
    std::fprintf(stderr, "%s\n", reportOf(error).c_str());
    if (how == RunEnd::OwnExit) how = RunEnd::Fatal;
  }
  stopSound(*this);
  platform.setEquipmentByte(startupEquipment);
  setKeyLine(*this, false);
  setScreenMode(*this, ScreenMode::Text);
  platform.endRun();
  throw ProgramEnd{how};
}

void Machine::reportFatal(const RunError& error) {
  const std::string report = reportOf(error);
  try {
    printLineEnd(*this);
    printText(*this, report, LineEnding::LineEnd);
  } catch (const RunError&) {
    // A failure inside the report is not reported again.
  }
  std::fprintf(stderr, "%s\n", report.c_str());
  endProgram(RunEnd::Fatal);
}

}  // namespace leaper::screen
