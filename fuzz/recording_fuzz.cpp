// Fuzzes the recording reader: any bytes are either refused with a RecordingError or read into lines, each with
// its entry or the fault that keeps it from being read; an entry that was read is written back as the same input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/record/recording.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace leaper::platform::record;
  try {
    const Recording r = parseRecording(std::string(reinterpret_cast<const char*>(data), size), "fuzz", "0.1.0");
    for (std::size_t i = 0; i < r.size(); ++i) {
      const auto line = r.line(i);
      if (!line.entry && line.fault.empty()) __builtin_trap();  // a line unread says why
      if (line.entry && formatEntry(parseEntry(formatEntry(*line.entry))) != formatEntry(*line.entry))
        __builtin_trap();
    }
  } catch (const RecordingError&) {
  }
  return 0;
}
