// Text on the screen: the cursor, printing texts and numbers, formatted numbers, the function-key line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/video/number_text.hpp"

namespace leaper::machine {
class Machine;
}

namespace leaper::video {

struct Frame;

// Where the next character is printed (row 1-25, column 1-W: W is 40 on the graphics screen, 80 in text mode)
// and how the cursor looks.
struct TextState {
  int row = 1;
  int column = 1;
  bool cursorVisible = true;
  int cursorStart = 6;
  int cursorStop = 7;
  bool keyLineVisible = true;
  friend bool operator==(const TextState&, const TextState&) = default;
};

enum class LineEnding { Stay, LineEnd };

// Every argument may be omitted and then keeps its value.
void locate(machine::Machine& m, std::optional<int> row, std::optional<int> column = std::nullopt,
            std::optional<int> cursorVisible = std::nullopt, std::optional<int> cursorStart = std::nullopt,
            std::optional<int> cursorStop = std::nullopt);
// A text (bytes of code page 437), with the room check and wrapping.
void printText(machine::Machine& m, std::string_view text, LineEnding ending = LineEnding::Stay);
// A number: its numberText and one space.
void printNumber(machine::Machine& m, double value, LineEnding ending = LineEnding::Stay);
void printLineEnd(machine::Machine& m);
void printUsing(machine::Machine& m, std::string_view format, double number);
void printSpaces(machine::Machine& m, int n);
void printTab(machine::Machine& m, int column);
void setKeyLine(machine::Machine& m, bool visible);
void setFunctionKey(machine::Machine& m, int n, std::string_view text);

// The width of a text row in the current mode (40 or 80).
int textWidth(const machine::Machine& m);
// Writes one character into a cell without moving the cursor: on the graphics screen all 64 pixels of the cell
// (glyph colour 3 on 0), in text mode the character screen.
void drawCharacterCell(machine::Machine& m, int row, int column, std::uint8_t character);

// For services that already hold the display's edit: copies the text cursor into the frame (the window draws it
// in text mode).
void syncTextCursor(const machine::Machine& m, Frame& f);

}  // namespace leaper::video
