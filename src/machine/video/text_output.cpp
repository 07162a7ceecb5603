// Text at the cursor: the cursor and its moves, printing with the room check and wrapping, scrolling of rows
// 1-24, and the function-key line. A whole print is one edit of the display.
#include "machine/files/run_error.hpp"
#include "machine/video/number_text.hpp"
#include "machine/video/text_output.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "machine/machine.hpp"
#include "machine/video/font.hpp"

namespace leaper::video {
namespace {

constexpr int kScrollRows = 24;  // rows 1-24 scroll; row 25 stays
constexpr int kKeyLineRow = 25;
constexpr int kCellPixels = 8;
constexpr int kTabStop = 8;
constexpr int kKeyLabelWidth = 8;
constexpr std::size_t kFunctionKeyTextMax = 15;
constexpr int kCursorLineMax = 31;

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kBackspace = 8;

// Four glyph bits to one byte of four pixels, a set bit colour 3, a clear one colour 0.
constexpr std::array<std::uint8_t, 16> kNibblePixels = [] {
  std::array<std::uint8_t, 16> table{};
  for (int n = 0; n < 16; ++n) {
    int byte = 0;
    for (int bit = 0; bit < 4; ++bit)
      if (n & (8 >> bit)) byte |= 3 << (6 - 2 * bit);
    table[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(byte);
  }
  return table;
}();

std::size_t charIndex(int row, int column) {
  return static_cast<std::size_t>((row - 1) * kTextColumnsMax + (column - 1));
}

void writeCell(Frame& f, int row, int column, std::uint8_t character) {
  if (f.mode == ScreenMode::Text) {
    f.chars[charIndex(row, column)] = character;
    return;
  }
  // A cell is eight pixels wide starting on a multiple of eight, so each of its lines is exactly two bytes.
  const Glyph& glyph = glyphOf(character);
  const int x = kCellPixels * (column - 1);
  const int top = kCellPixels * (row - 1);
  for (int r = 0; r < kCellPixels; ++r) {
    const std::size_t at = pixelOffset(x, top + r);
    f.vram[at] = kNibblePixels[glyph[static_cast<std::size_t>(r)] >> 4];
    f.vram[at + 1] = kNibblePixels[glyph[static_cast<std::size_t>(r)] & 0x0F];
  }
}

// Rows 2-24 up by one, row 24 blank, row 25 untouched. On the graphics screen that is pixel lines 8-191 up by
// eight; lines eight apart lie in the same bank, so each bank moves as one block.
void scrollUp(Frame& f) {
  if (f.mode == ScreenMode::Text) {
    std::memmove(&f.chars[charIndex(1, 1)], &f.chars[charIndex(2, 1)],
                 static_cast<std::size_t>((kScrollRows - 1) * kTextColumnsMax));
    std::fill_n(&f.chars[charIndex(kScrollRows, 1)], kTextColumnsMax, std::uint8_t{' '});
    return;
  }
  constexpr std::size_t kLinesPerBank = kScrollRows * kCellPixels / 2;  // lines 0-191, half in each bank
  constexpr std::size_t kShift = kCellPixels / 2 * kBytesPerLine;
  constexpr std::size_t kKept = kLinesPerBank * kBytesPerLine - kShift;
  for (const std::size_t bank : {std::size_t{0}, kBankOffset}) {
    std::memmove(&f.vram[bank], &f.vram[bank + kShift], kKept);
    std::fill_n(&f.vram[bank + kKept], kShift, std::uint8_t{0});
  }
}

// Prints into a frame the caller holds through one edit, moving the machine's cursor.
class Printer {
 public:
  Printer(machine::Machine& m, Frame& f) : text_(m.text), frame_(f), width_(f.textWidth) {}
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Before a value of n characters: a line end when it would run past the row and the cursor is not at column 1.
  void makeRoom(std::size_t n) {
    if (text_.column != 1 && text_.column - 1 + static_cast<long>(n) > width_) lineEnd();
  }

  void print(std::string_view s) {
    for (const char c : s) character(static_cast<std::uint8_t>(c));
  }

  void character(std::uint8_t c) {
    switch (c) {
      case kCarriageReturn:
      case kLineFeed: lineEnd(); break;
      case kTab:
        do put(' ');
        while ((text_.column - 1) % kTabStop != 0);
        break;
      case kBackspace:
        if (text_.column > 1) --text_.column;
        break;
      default: put(c);
    }
  }

  void put(std::uint8_t c) {
    writeCell(frame_, text_.row, text_.column, c);
    if (++text_.column > width_) lineEnd();
  }

  void lineEnd() {
    text_.column = 1;
    if (text_.row >= kScrollRows) {
      scrollUp(frame_);
      text_.row = kScrollRows;
    } else {
      ++text_.row;
    }
  }

  int column() const { return text_.column; }

 private:
  TextState& text_;
  Frame& frame_;
  int width_;
};

// One edit of the display that prints through a Printer and leaves the frame's cursor in step.
template <class F>
void printing(machine::Machine& m, F&& body) {
  m.display.edit([&](Frame& f) {
    Printer printer(m, f);
    body(printer);
    syncTextCursor(m, f);
  });
}

void checkRange(int value, int low, int high) {
  if (value < low || value > high) throw files::RunError(files::ErrorCode::IllegalFunctionCall, files::RaisePlace::TextValueOutOfRange);
}

// The labels of the function keys on row 25, eight columns each: the key's number, then the start of its text.
void drawKeyLabels(const machine::Machine& m, Frame& f) {
  const int labels = f.textWidth / kKeyLabelWidth;
  for (int k = 0; k < labels; ++k) {
    std::string label = std::to_string(k + 1);
    for (const char c : m.keys.functionKeyText(k + 1))
      label += static_cast<unsigned char>(c) < ' ' ? ' ' : c;
    label.resize(kKeyLabelWidth - 1, ' ');
    label += ' ';
    for (int i = 0; i < kKeyLabelWidth; ++i) {
      const auto character = static_cast<std::uint8_t>(label[static_cast<std::size_t>(i)]);
      writeCell(f, kKeyLineRow, k * kKeyLabelWidth + i + 1, character);
    }
  }
}

}  // namespace

void syncTextCursor(const machine::Machine& m, Frame& f) {
  f.cursorRow = m.text.row;
  f.cursorColumn = m.text.column;
  f.cursorVisible = f.mode == ScreenMode::Text && m.text.cursorVisible;
}

int textWidth(const machine::Machine& m) { return m.display.state().textWidth; }

void locate(machine::Machine& m, std::optional<int> row, std::optional<int> column, std::optional<int> cursorVisible,
            std::optional<int> cursorStart, std::optional<int> cursorStop) {
  if (row) checkRange(*row, 1, m.text.keyLineVisible ? kScrollRows : kKeyLineRow);
  if (column) checkRange(*column, 1, textWidth(m));
  if (cursorVisible) checkRange(*cursorVisible, 0, 1);
  if (cursorStart) checkRange(*cursorStart, 0, kCursorLineMax);
  if (cursorStop) checkRange(*cursorStop, 0, kCursorLineMax);

  if (row) m.text.row = *row;
  if (column) m.text.column = *column;
  if (cursorVisible) m.text.cursorVisible = *cursorVisible == 1;
  if (cursorStart) {
    m.text.cursorStart = *cursorStart;
    m.text.cursorStop = cursorStop.value_or(*cursorStart);
  } else if (cursorStop) {
    m.text.cursorStop = *cursorStop;
  }
  m.display.edit([&](Frame& f) { syncTextCursor(m, f); });
}

void printText(machine::Machine& m, std::string_view text, LineEnding ending) {
  printing(m, [&](Printer& p) {
    p.makeRoom(text.size());
    p.print(text);
    if (ending == LineEnding::LineEnd) p.lineEnd();
  });
}

void printNumber(machine::Machine& m, double value, LineEnding ending) {
  const std::string text = numberText(value) + " ";
  printText(m, text, ending);
}

void printLineEnd(machine::Machine& m) {
  printing(m, [](Printer& p) { p.lineEnd(); });
}

void printUsing(machine::Machine& m, std::string_view format, double number) {
  const std::string text = usingText(format, number);
  printing(m, [&](Printer& p) { p.print(text); });
}

void printSpaces(machine::Machine& m, int n) {
  const int count = std::max(0, n % textWidth(m));
  printing(m, [&](Printer& p) {
    for (int i = 0; i < count; ++i) p.put(' ');
  });
}

void printTab(machine::Machine& m, int column) {
  const int width = textWidth(m);
  const int target = column < 1 ? 1 : (column - 1) % width + 1;
  printing(m, [&](Printer& p) {
    if (p.column() > target) p.lineEnd();
    while (p.column() < target) p.put(' ');
  });
}

void setKeyLine(machine::Machine& m, bool visible) {
  if (visible == m.text.keyLineVisible) return;
  m.text.keyLineVisible = visible;
  m.display.edit([&](Frame& f) {
    if (visible) {
      drawKeyLabels(m, f);
    } else {
      for (int c = 1; c <= f.textWidth; ++c) writeCell(f, kKeyLineRow, c, ' ');
    }
  });
}

void setFunctionKey(machine::Machine& m, int n, std::string_view text) {
  checkRange(n, 1, input::KeyQueue::kFunctionKeys);
  // The key queue keeps the text: a function key delivers it, and the key line shows it.
  m.keys.setFunctionKeyText(n, std::string(text.substr(0, std::min(text.size(), kFunctionKeyTextMax))));
  if (m.text.keyLineVisible) m.display.edit([&](Frame& f) { drawKeyLabels(m, f); });
}

void drawCharacterCell(machine::Machine& m, int row, int column, std::uint8_t character) {
  checkRange(row, 1, kTextRows);
  checkRange(column, 1, textWidth(m));
  m.display.edit([&](Frame& f) { writeCell(f, row, column, character); });
}

}  // namespace leaper::video
