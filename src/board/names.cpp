// Cleaning and escaping names.
#include "board/names.hpp"

#include <cstdio>

namespace leaper::board {

std::string cleanName(std::string_view raw) {
  std::string name;
  bool space = false;
  for (const char c : raw) {
    const auto u = static_cast<unsigned char>(c);
    if (u == ' ' || u == '\t') {
      // A space is only noted here and written with the next character kept, so "  a \t b "
      // becomes "a b".
      space = !name.empty();
      continue;
    }
    if (u < 0x21 || u > 0x7e) continue;
    // The character, with the space before it, must fit whole.
    if (name.size() + (space ? 2 : 1) > kMaxNameLength) break;
    if (space) name += ' ';
    space = false;
    name += c;
  }
  return name;
}

std::string plainText(std::string_view text, std::size_t limit) {
  std::string out;
  for (const char c : text.substr(0, limit)) {
    const auto u = static_cast<unsigned char>(c);
    out += u >= 0x20 && u <= 0x7e ? c : '?';
  }
  // The dots come on top of `limit`: a longer text gives limit + 3 bytes, 515 by default.
  if (text.size() > limit) out += "...";
  return out;
}

// One pass over the input, so the & of a reference just written is not escaped again.
std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Unsigned, since a signed char from 0x80 up would be negative and pass for a control
    // character; such bytes are copied unchanged.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace leaper::board
