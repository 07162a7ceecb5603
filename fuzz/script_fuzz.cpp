// Fuzzes the script reader: any bytes are either a script or refused with a ScriptError naming a line.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "platform/run/script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    const auto events = leaper::platform::run::parseScript(in);
    for (std::size_t i = 1; i < events.size(); ++i)
      if (events[i].at < events[i - 1].at) __builtin_trap();  // times never decrease
  } catch (const leaper::platform::run::ScriptError& e) {
    if (e.line() < 1) __builtin_trap();
  }
  return 0;
}
