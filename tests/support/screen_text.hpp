// Reading the screen back as text rows, for tests that check what a player would read. Every reader goes through
// the text dump's own reading of the screen (cells by glyph on the graphics screen, '?' where none matches).
#pragma once

#include <string>
#include <vector>

#include "platform/run/dumps.hpp"
#include "machine/machine.hpp"

namespace leaper::testing {

// The 25 rows of the screen as the text dump reads them, without their line ends; row r is rows[r - 1]. The rows
// are cut by their length, not at line ends, since a cell may show the characters 10 and 13 of the code page.
inline std::vector<std::string> screenRows(const video::Frame& f) {
  const std::string text = platform::run::screenText(f);
  const std::size_t length = text.size() / video::kTextRows;
  std::vector<std::string> rows;
  for (std::size_t start = 0; start + length <= text.size(); start += length)
    rows.push_back(text.substr(start, length - 1));
  return rows;
}
inline std::vector<std::string> screenRows(const machine::Machine& m) { return screenRows(m.display.state()); }

// Row r (1-25) whole: 40 characters on the graphics screen, 80 in text mode.
inline std::string rowText(const video::Frame& f, int row) {
  auto rows = screenRows(f);
  if (row < 1 || row > static_cast<int>(rows.size())) return "<no row>";
  return rows[static_cast<std::size_t>(row - 1)];
}

// `count` cells of a row from `column` (both from 1).
inline std::string cellText(const video::Frame& f, int row, int column, int count) {
  return rowText(f, row).substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(count));
}

// A row with its trailing spaces removed.
inline std::string screenRow(const machine::Machine& m, int row) {
  auto text = rowText(m.display.state(), row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace leaper::testing
