// Stand-in until the font is drawn.
#include "screen/font.hpp"

namespace leaper::screen {
const Glyph& glyphOf(std::uint8_t) {
  static constexpr Glyph blank{};
  return blank;
}
std::optional<std::uint8_t> characterOfGlyph(const Glyph& rows) {
  for (auto r : rows)
    if (r != 0) return std::nullopt;
  return std::uint8_t{' '};
}
}  // namespace leaper::screen
