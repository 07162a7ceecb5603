// The end of a run and the fatal report.
#include "machine/machine.hpp"

#include <cstdio>
#include <string>

#include "machine/files/run_error.hpp"

namespace leaper::machine {
namespace {

// "<message> in line <n>": the report of a run error, on the screen and on the terminal alike.
std::string reportOf(const files::RunError& error) {
  return std::string(error.message()) + " in line " + std::to_string(error.line());
}

// The report on the terminal names the file a failure concerns and why the system refused, where it did:
// "leaper.SCO: Input past end in line 93", "leaper.SCO: Disk full in line 113 (cannot create it: ...)".
std::string terminalReportOf(const files::RunError& error) {
  const std::string report = error.reason().empty() ? reportOf(error) : reportOf(error) + " (" + error.reason() + ")";
  return error.file().empty() ? report : error.file() + ": " + report;
}

// How long a window keeps the fatal report on view after the end, unless a key is pressed first.
constexpr Nanos kReportHold = std::chrono::seconds(5);

std::uint8_t equipmentOf(StartupDisplay display) {
  return display == StartupDisplay::Colour ? kEquipmentColour80 : kEquipmentMonochrome;
}

}  // namespace

Machine::Machine(Host& h, Devices& devices, files::FileSystem& fileSystem, input::KeySource* source)
    : host(h),
      display(devices.display),
      keys(devices.keys),
      keySource(source),
      sound{devices.tones, {}},
      files(fileSystem),
      equipmentByte(equipmentOf(h.startupDisplay())),
      colourStatusPort(h.startupDisplay() == StartupDisplay::MonoOnly ? kNoColourAdapter : 0),
      startupEquipment(equipmentByte) {}

Machine::Snapshot Machine::save(Nanos now) const {
  return Snapshot{display.snapshot(), keys.snapshot(), sound.timeline.snapshot(now), graphics, text, stick,
                  random, sound.music, files.snapshot(), equipmentByte};
}

void Machine::restore(const Snapshot& saved) {
  display.restore(saved.screen);
  keys.restore(saved.keys);
  sound.timeline.restore(saved.tones);
  graphics = saved.graphics;
  text = saved.text;
  stick = saved.stick;
  random = saved.random;
  sound.music = saved.music;
  files.restore(saved.files);
  equipmentByte = saved.equipmentByte;
}

void Machine::endProgram(ExitStatus how) {
  try {
    video::printLineEnd(*this);
    files::closeAllFiles(*this);
  } catch (const files::RunError& error) {
    // A file that cannot be finished: the report goes to the terminal; the run ends all the same.
    std::fprintf(stderr, "%s\n", terminalReportOf(error).c_str());
    if (how == ExitStatus::OwnExit) how = ExitStatus::Fatal;
  }
  sound::stopSound(*this);
  equipmentByte = startupEquipment;
  video::setKeyLine(*this, false);
  video::setScreenMode(*this, video::ScreenMode::Text);
  // The cursor as the run found it (the display switch hides it and makes it one line).
  const video::TextState atStartup;
  video::locate(*this, std::nullopt, std::nullopt, atStartup.cursorVisible ? 1 : 0, atStartup.cursorStart,
         atStartup.cursorStop);
  host.finish();
  throw ProgramEnd{how};
}

void Machine::reportFatal(const files::RunError& error) {
  const std::string report = reportOf(error);
  try {
    video::printLineEnd(*this);
    video::printText(*this, report, video::LineEnding::LineEnd);
  } catch (const files::RunError&) {
    // A failure inside the report is not reported again.
  }
  std::fprintf(stderr, "%s\n", terminalReportOf(error).c_str());
  host.holdScreen(kReportHold);
  endProgram(ExitStatus::Fatal);
}

}  // namespace leaper::machine
