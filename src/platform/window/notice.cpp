// A notice drawn in the bars beside the picture.
#include "platform/window/notice.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "machine/video/font.hpp"

namespace leaper::platform::window {
namespace {

// Turns a text into a block of ARGB pixels and the window rectangle it belongs in. layOutNotice
// picks a bar beside the picture and tries scales from the largest down: each try wraps the text
// afresh with wrapped and measures the lines, and the first try that fits is painted and returned.
// Everything is worked out from the arguments, and nothing is kept between calls.
constexpr int kCell = 8;

// The words of `text` in lines of at most `columns` characters; a word longer than a line is cut. Empty when not
// even one character fits.
std::vector<std::string> wrapped(std::string_view text, int columns) {
  std::vector<std::string> lines;
  if (columns < 1) return lines;
  const auto width = static_cast<std::size_t>(columns);
  std::string line;
  for (std::size_t at = 0; at < text.size();) {
    // After the last space find gives npos, which min turns into the text's length; at then
    // becomes size + 1 and the loop ends.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    std::string word(text.substr(at, end - at));
    at = end + 1;
    // Neighbouring, leading and trailing spaces give empty words, so a run of spaces shrinks to
    // the single one put between words below.
    if (word.empty()) continue;
    // With width 4, a pending "ab" and the word "abcdefghij" give the lines "ab", "abcd" and
    // "efgh"; the rest, "ij", starts a new line that later words may still join.
    while (word.size() > width) {
      if (!line.empty()) lines.push_back(std::exchange(line, {}));
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    // The 1 is the joining space: at width 10, "PRESS" and "ENTER" need 5 + 1 + 5 = 11 and go on
    // separate lines.
    if (!line.empty() && line.size() + 1 + word.size() > width) lines.push_back(std::exchange(line, {}));
    if (!line.empty()) line.push_back(' ');
    line += word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The bar the notice goes in: right of the picture, or below it.
live::Rect barOf(live::Size output, live::Rect picture) {
  // The right bar wins whenever the picture is narrower than the window, even if there is also
  // room below it.
  if (picture.width < output.width)
    return live::Rect{picture.x + picture.width, 0, output.width - picture.x - picture.width, output.height};
  return live::Rect{0, picture.y + picture.height, output.width, output.height - picture.y - picture.height};
}

}  // namespace

std::optional<Notice> layOutNotice(std::string_view text, live::Size output, live::Rect picture) {
  if (text.find_first_not_of(' ') == std::string_view::npos) return std::nullopt;
  const live::Rect bar = barOf(output, picture);
  const int roomWidth = bar.width - 2 * kNoticeMargin;
  const int roomHeight = bar.height - 2 * kNoticeMargin;
  std::size_t longestWord = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    longestWord = std::max(longestWord, end - at);
    at = end + 1;
  }
  for (int scale = kLargestNoticeScale; scale >= 1; --scale) {
    // A bar 320 wide leaves 304 inside the margins, so scale 4 gives 304 / 32 = 9 columns and
    // scale 1 gives 38.
    const int columns = roomWidth / (kCell * scale);
    // Words are cut only at the smallest scale.
    if (scale > 1 && static_cast<std::size_t>(std::max(columns, 0)) < longestWord) continue;
    const auto lines = wrapped(text, columns);
    if (lines.empty()) continue;
    std::size_t longest = 0;
    for (const auto& line : lines) longest = std::max(longest, line.size());
    const int width = static_cast<int>(longest) * kCell * scale;
    const int height = static_cast<int>(lines.size()) * kCell * scale;
    if (height > roomHeight) continue;
    Notice notice;
    // The block is only as wide as its longest line: 7 characters at scale 4 are 224 pixels,
    // placed (320 - 224) / 2 = 48 into a bar 320 wide.
    notice.place = live::Rect{bar.x + (bar.width - width) / 2, bar.y + (bar.height - height) / 2, width, height};
    notice.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), live::kTextBackground);
    for (std::size_t row = 0; row < lines.size(); ++row) {
      // Each line centred in the notice's width.
      const int indent = (width - static_cast<int>(lines[row].size()) * kCell * scale) / 2;
      for (std::size_t column = 0; column < lines[row].size(); ++column) {
        const video::Glyph& glyph = video::glyphOf(static_cast<std::uint8_t>(lines[row][column]));
        for (int gy = 0; gy < kCell * scale; ++gy) {
          const std::uint8_t bits = glyph[static_cast<std::size_t>(gy / scale)];
          const int y = static_cast<int>(row) * kCell * scale + gy;
          for (int gx = 0; gx < kCell * scale; ++gx) {
            // The highest bit is the leftmost dot; at scale 3, gx 0 to 2 test 0x80 and gx 3 to 5
            // test 0x40.
            if ((bits & (0x80 >> (gx / scale))) == 0) continue;
            const int x = indent + static_cast<int>(column) * kCell * scale + gx;
            notice.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                kNoticeColour;
          }
        }
      }
    }
    return notice;
  }
  return std::nullopt;
}

}  // namespace leaper::platform::window
