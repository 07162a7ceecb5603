// Names as the board shows them, and the escapes of the places it shows them in.
#pragma once

#include <string>
#include <string_view>

namespace leaper::board {

inline constexpr std::size_t kMaxNameLength = 24;

// A name fit to show: printable ASCII only (anything else, control characters and bytes of other encodings
// included, is dropped), runs of spaces made one, no space at either end, at most kMaxNameLength characters.
std::string cleanName(std::string_view raw);

// A message fit for a plain-text answer: bytes outside printable ASCII become '?', and it is cut at `limit`.
std::string plainText(std::string_view text, std::size_t limit = 512);

// The text escaped for HTML's text and attribute values: & < > " ' as character references.
std::string escapeHtml(std::string_view text);
// The text as a JSON string, quotes included: " \ and control characters escaped.
std::string jsonString(std::string_view text);

}  // namespace leaper::board
