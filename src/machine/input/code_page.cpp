// Unicode characters typed in the window, turned into the code-page-437 bytes the screen and the game use.
#include <algorithm>
#include <array>

#include "machine/input/code_page.hpp"

namespace leaper::input {
namespace {

// The code points of the characters 128-255 of code page 437.
constexpr std::array<char16_t, 128> kUpperHalf{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The code points of the pictures code page 437 shows for the control codes 1-31.
constexpr std::array<char16_t, 31> kControlPictures{
    0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC,
    0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
// Kept out of kControlPictures because 127 does not follow 31, so the index-plus-one rule there
// could not produce it.
constexpr char32_t kHouse = 0x2302;  // the picture of 127

}  // namespace

// Codes 32 to 126 are the same in both sets and pass straight through. Control codes, 127 and the
// control pictures give nullopt; the pictures are left to cp437ControlOfPicture.
std::optional<std::uint8_t> cp437FromUnicode(char32_t codePoint) {
  if (codePoint >= 32 && codePoint <= 126) return static_cast<std::uint8_t>(codePoint);
  const auto* found = std::find(kUpperHalf.begin(), kUpperHalf.end(), codePoint);
  if (found == kUpperHalf.end()) return std::nullopt;
  // The table index is the offset from 128: U+00E9 stands at index 2 and gives 130. The last
  // index, 127, gives 255, so the result fits a byte.
  return static_cast<std::uint8_t>(128 + (found - kUpperHalf.begin()));
}

std::optional<std::uint8_t> cp437ControlOfPicture(char32_t codePoint) {
  if (codePoint == kHouse) return std::uint8_t{127};
  const auto* found = std::find(kControlPictures.begin(), kControlPictures.end(), codePoint);
  if (found == kControlPictures.end()) return std::nullopt;
  // The table starts at code 1, not 0: U+2665 stands at index 2 and gives 3.
  return static_cast<std::uint8_t>(1 + (found - kControlPictures.begin()));
}

// Decodes the UTF-8 character at pos, which must be below utf8.size() since the first byte is read
// unchecked. Success moves pos past the whole character; malformed input gives nullopt and moves
// it one byte, so a loop over the text still advances and nullopt does not mean the end.
std::optional<char32_t> nextCodePoint(std::string_view utf8, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(utf8[pos]);
  std::size_t extra = 0;
  char32_t cp = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    cp = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    // The mask keeps the lead byte's payload bits, and least is the smallest value that needs this
    // length. The bytes C3 A9 start with 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
    extra = 1, cp = lead & 0x1FU, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0FU, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07U, least = 0x10000;
  } else {
    // A continuation byte with no lead, or a byte from F8 up.
    ++pos;
    return std::nullopt;
  }
  // pos + extra is the index of the character's last byte, so this catches a sequence cut off by
  // the end of the text before the loop reads it.
  if (pos + extra >= utf8.size()) {
    ++pos;
    return std::nullopt;
  }
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(utf8[pos + k]);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return std::nullopt;
    }
    cp = (cp << 6) | (next & 0x3FU);
  }
  // Overlong forms, surrogates and values past the last code point are malformed too.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    // C0 80 decodes to 0, below 0x80, and is refused here; the 80 is then refused on the next
    // call.
    ++pos;
    return std::nullopt;
  }
  pos += extra + 1;
  return cp;
}

}  // namespace leaper::input
