// Reading the screen back as text rows, for tests that check what a player would read.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "platform/dumps.hpp"
#include "screen/machine.hpp"

namespace leaper::testing {

// The 25 rows of the screen as the text dump reads them, without their line ends; row r is rows[r - 1].
inline std::vector<std::string> screenRows(const screen::Machine& m) {
  std::vector<std::string> rows;
  std::istringstream in(platform::screenText(m.display.state()));
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

// A row with its trailing spaces removed.
inline std::string screenRow(const screen::Machine& m, int row) {
  auto rows = screenRows(m);
  if (row < 1 || row > static_cast<int>(rows.size())) return "<no row>";
  auto text = rows[static_cast<std::size_t>(row - 1)];
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace leaper::testing
