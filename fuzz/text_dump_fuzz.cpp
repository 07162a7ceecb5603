// Fuzzes the text dump's reading back of the screen. The first byte picks the screen; the next bytes are
// characters written into its cells as text output writes them, and whatever follows scribbles pixels over the
// graphics screen. The dump always has 25 lines of the screen's width; a cell left as written reads back as the
// character (or the first one with the same glyph), and a scribbled cell as some character.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/run/dumps.hpp"
#include "machine/video/font.hpp"
#include "machine/video/graphics.hpp"
#include "machine/video/text_output.hpp"
#include "support/headless_machine.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace video = leaper::video;
  if (size == 0 || size > 4096) return 0;
  leaper::testing::HeadlessMachine hm;
  auto& m = hm.machine;
  video::setKeyLine(m, false);
  video::setScreenMode(m, data[0] & 1 ? video::ScreenMode::Graphics : video::ScreenMode::Text);
  const int width = video::textWidth(m);
  const std::size_t cells = static_cast<std::size_t>(25 * width);
  std::size_t next = 1;
  for (std::size_t cell = 0; cell < cells && next < size; ++cell, ++next)
    video::drawCharacterCell(m, static_cast<int>(cell) / width + 1, static_cast<int>(cell) % width + 1, data[next]);
  const std::size_t written = next - 1;
  std::size_t scribbled = 0;
  if (m.display.state().mode == video::ScreenMode::Graphics) {
    m.display.edit([&](video::Frame& f) {
      for (; next + 2 < size; next += 3, ++scribbled)
        video::setPixel(f.vram, ((data[next + 2] & 1) << 8 | data[next]) % video::kScreenWidth,
                         data[next + 1] % video::kScreenHeight, data[next + 2] >> 1 & 3);
    });
  }
  const std::string text = leaper::platform::run::screenText(m.display.state());
  const int columns = m.display.state().mode == video::ScreenMode::Graphics ? 40 : 80;
  if (text.size() != static_cast<std::size_t>(25 * (columns + 1))) __builtin_trap();
  for (int row = 0; row < 25; ++row)
    if (text[static_cast<std::size_t>(row * (columns + 1) + columns)] != '\n') __builtin_trap();
  if (scribbled > 0) return 0;
  for (std::size_t cell = 0; cell < written; ++cell) {
    const auto row = cell / static_cast<std::size_t>(width);
    const auto column = cell % static_cast<std::size_t>(width);
    const auto shown = static_cast<std::uint8_t>(text[row * static_cast<std::size_t>(columns + 1) + column]);
    const std::uint8_t character = data[1 + cell];
    const bool graphics = m.display.state().mode == video::ScreenMode::Graphics;
    const auto expected = graphics ? video::characterOfGlyph(video::glyphOf(character)).value_or('?') : character;
    if (shown != expected) __builtin_trap();
  }
  return 0;
}
