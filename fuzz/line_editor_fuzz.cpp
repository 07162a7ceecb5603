// Fuzzes the line editor with random keys on a headless machine: the first byte picks the screen, each further
// byte is a key (0-26, in the order of Key) or a typed character, 10 ms apart. Lines are read until the keys run
// out; every line fits the editor's limit and the cursor never leaves the screen.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "screen/input/key_codes.hpp"
#include "screen/input/line_editor.hpp"
#include "screen/video/graphics.hpp"
#include "screen/video/text_output.hpp"
#include "support/headless_machine.hpp"

namespace {

using leaper::screen::Key;

constexpr std::uint8_t kKeyCount = static_cast<std::uint8_t>(Key::F10) + 1;

void expectCursorOnScreen(const leaper::screen::Machine& m) {
  if (m.text.row < 1 || m.text.row > 25) __builtin_trap();
  if (m.text.column < 1 || m.text.column > leaper::screen::textWidth(m)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 2048) return 0;
  leaper::testing::HeadlessMachine hm;
  auto& m = hm.machine;
  leaper::screen::setKeyLine(m, (data[0] & 2) != 0);
  leaper::screen::setScreenMode(m, data[0] & 1 ? leaper::screen::ScreenMode::Graphics : leaper::screen::ScreenMode::Text);
  std::chrono::milliseconds at{0};
  for (std::size_t i = 1; i < size; ++i, at += std::chrono::milliseconds(10)) {
    if (data[i] < kKeyCount)
      hm.platform.scheduleKey(at, static_cast<Key>(data[i]));
    else
      hm.platform.scheduleText(at, std::string(1, static_cast<char>(data[i])));
  }
  try {
    for (;;) {
      const std::string line = leaper::screen::inputLine(m, "Name", (data[0] & 8) != 0, (data[0] & 16) != 0);
      if (line.size() > leaper::screen::kMaxLineLength) __builtin_trap();
      expectCursorOnScreen(m);
    }
  } catch (const leaper::screen::Interruption&) {
    // the keys ran out
  } catch (const leaper::screen::ProgramEnd&) {
    // Ctrl-Break
  }
  expectCursorOnScreen(m);
  return 0;
}
