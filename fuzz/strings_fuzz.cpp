// Fuzzes the two command-string interpreters, the pen strings and the music strings: any text draws and plays
// what it can and stops with a run error at the first fault, never anything worse.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/headless/headless_platform.hpp"
#include "platform/files/posix_file_system.hpp"
#include "machine/files/run_error.hpp"
#include "machine/machine.hpp"
#include "machine/sound/music_string.hpp"
#include "machine/video/draw_string.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 512) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  leaper::machine::Devices devices;
  leaper::platform::files::PosixFileSystem fileSystem;
  leaper::platform::headless::HeadlessPlatform platform{devices};
  leaper::machine::Machine machine{platform, devices, fileSystem};
  leaper::video::setKeyLine(machine, false);
  leaper::video::setScreenMode(machine, leaper::video::ScreenMode::Graphics);
  try {
    if (data[0] & 1)
      leaper::video::drawString(machine, text);
    else
      leaper::sound::playMusic(machine, text);
  } catch (const leaper::files::RunError&) {
  }
  return 0;
}
