// Fuzzes the line editor with random keys on a headless machine: the first byte picks the screen, each further
// byte is a key (0-26, in the order of Key) or a typed character, 10 ms apart. Lines are read until the keys run
// out; every line fits the editor's limit and the cursor never leaves the screen.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "machine/input/key_codes.hpp"
#include "machine/input/line_editor.hpp"
#include "machine/video/graphics.hpp"
#include "machine/video/text_output.hpp"
#include "support/headless_machine.hpp"

namespace {

using leaper::input::Key;

constexpr std::uint8_t kKeyCount = static_cast<std::uint8_t>(Key::F10) + 1;

void expectCursorOnScreen(const leaper::machine::Machine& m) {
  if (m.text.row < 1 || m.text.row > 25) __builtin_trap();
  if (m.text.column < 1 || m.text.column > leaper::video::textWidth(m)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 2048) return 0;
  leaper::testing::HeadlessMachine hm;
  auto& m = hm.machine;
  leaper::video::setKeyLine(m, (data[0] & 2) != 0);
  leaper::video::setScreenMode(m, data[0] & 1 ? leaper::video::ScreenMode::Graphics : leaper::video::ScreenMode::Text);
  std::chrono::milliseconds at{0};
  for (std::size_t i = 1; i < size; ++i, at += std::chrono::milliseconds(10)) {
    if (data[i] < kKeyCount)
      hm.platform.scheduleKey(at, static_cast<Key>(data[i]));
    else
      hm.platform.scheduleText(at, std::string(1, static_cast<char>(data[i])));
  }
  try {
    for (;;) {
      const std::string line = leaper::input::inputLine(m, "Name", (data[0] & 8) != 0, (data[0] & 16) != 0);
      if (line.size() > leaper::input::kMaxLineLength) __builtin_trap();
      expectCursorOnScreen(m);
    }
  } catch (const leaper::machine::Interruption&) {
    // the keys ran out
  } catch (const leaper::machine::ProgramEnd&) {
    // Ctrl-Break
  }
  expectCursorOnScreen(m);
  return 0;
}
