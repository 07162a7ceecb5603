// Fuzzes the two command-string interpreters, the pen strings and the music strings: any text draws and plays
// what it can and stops with a run error at the first fault, never anything worse.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/headless/headless_platform.hpp"
#include "platform/posix_file_system.hpp"
#include "screen/files/run_error.hpp"
#include "screen/machine.hpp"
#include "screen/sound/music_string.hpp"
#include "screen/video/draw_string.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 512) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  leaper::screen::Devices devices;
  leaper::platform::PosixFileSystem fileSystem;
  leaper::platform::headless::HeadlessPlatform platform{devices};
  leaper::screen::Machine machine{platform, devices, fileSystem};
  leaper::screen::setKeyLine(machine, false);
  leaper::screen::setScreenMode(machine, leaper::screen::ScreenMode::Graphics);
  try {
    if (data[0] & 1)
      leaper::screen::drawString(machine, text);
    else
      leaper::screen::playMusic(machine, text);
  } catch (const leaper::screen::RunError&) {
  }
  return 0;
}
