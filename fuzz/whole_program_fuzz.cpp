// Fuzzes the whole program, headless, driven by a fuzzed script: the first byte picks the display the start-up
// check finds, the rest is the script. Events after 20 s of virtual time are dropped and the run is closed there;
// every dump goes to one file of the scratch folder, whatever the script names. Any run ends with its exit status,
// never anything worse. The score file is removed before each run, so that every input replays the same way.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/driver.hpp"
#include "platform/run/script.hpp"
#include "scores/high_scores.hpp"
#include "support/headless_machine.hpp"

#include "scratch_folder.hpp"

namespace {

using leaper::platform::run::ScriptEvent;

constexpr std::chrono::seconds kVirtualTimeCap{20};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  leaper::fuzzing::enterScratchFolder();
  if (size == 0 || size > 4096) return 0;
  std::istringstream text(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  std::vector<ScriptEvent> script;
  try {
    script = leaper::platform::run::parseScript(text);
  } catch (const leaper::platform::run::ScriptError&) {
    return 0;
  }
  std::erase_if(script, [](const ScriptEvent& e) { return e.at > kVirtualTimeCap; });
  for (auto& event : script)
    if (!event.path.empty()) event.path = "dump.out";
  ScriptEvent close;
  close.at = kVirtualTimeCap;
  close.kind = ScriptEvent::Kind::Close;
  script.push_back(close);

  std::remove(leaper::scores::kHighScoreFileName);
  const auto display = static_cast<leaper::machine::StartupDisplay>(data[0] % 3);
  leaper::testing::HeadlessMachine hm(leaper::platform::headless::HeadlessOptions{{}, display, std::move(script)});
  leaper::app::Session session;
  try {
    leaper::app::runDriver(leaper::app::realPhases(hm.machine, session));
  } catch (const leaper::machine::ProgramEnd& end) {
    if (static_cast<int>(end.how) < 0 || static_cast<int>(end.how) > 3) __builtin_trap();
  }
  if (hm.platform.clock() > kVirtualTimeCap) __builtin_trap();
  return 0;
}
