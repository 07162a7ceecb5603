// Printing at the text cursor: cells, the room check, wrapping, control characters, scrolling, the cursor moves
// of locate, printSpaces and printTab, formatted numbers and the function-key line.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "machine/expect_run_error.hpp"
#include "machine/machine.hpp"
#include "machine/video/font.hpp"
#include "machine/video/graphics.hpp"
#include "machine/video/number_text.hpp"
#include "machine/video/text_output.hpp"
#include "support/headless_machine.hpp"
#include "support/screen_text.hpp"

namespace leaper::video {
namespace {

using testing::cellText;
using testing::expectIllegal;
using testing::expectRunError;
using testing::rowText;

// Prints through a headless machine and checks the two things a print changes: the cells, read
// back from the frame, and the cursor, kept in the machine's text state. Each fixture test starts
// in the graphics mode, 40 columns wide, with the key line hidden so that row 25 can be used. Rows
// and columns count from 1. Tests that loop over cases enter the mode again to start from a blank
// screen. The number forms are also checked without a machine, as plain strings from numberText
// and usingText.
class Printing : public ::testing::Test {
 protected:
  Printing() { enter(ScreenMode::Graphics); }
  // Entering the mode that is already set must still blank the screen: in the room check, the case
  // at column 2 expects row 5 empty right after the case before it filled that row.
  void enter(ScreenMode mode) {
    setKeyLine(m, false);
    setScreenMode(m, mode);
  }
  // A reference to the live state, so it shows later prints too; a test that needs the picture
  // from before has to copy it.
  const Frame& frame() const { return m.display.state(); }
  std::string cells(int row, int column, int count) const { return cellText(frame(), row, column, count); }
  void expectCursor(int row, int column) const {
    EXPECT_EQ(m.text.row, row);
    EXPECT_EQ(m.text.column, column);
  }
  static std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

  // Must stay declared before m, which is bound to its machine; members are initialised in the
  // order of declaration.
  testing::HeadlessMachine hm;
  machine::Machine& m = hm.machine;
};

TEST_F(Printing, ANumberPrintsItsTextAndOneSpace) {
  locate(m, 24, 12);
  printNumber(m, 250);
  // The text is " 250" with a space in the sign's place, then one space: columns 12 to 16, which
  // leaves the cursor on 17.
  EXPECT_EQ(cells(24, 11, 7), "  250  ");
  expectCursor(24, 17);

  locate(m, 24, 12);
  printNumber(m, 10);
  locate(m, 24, 12);
  // The trailing space is what wipes the old last digit: " 9 " covers the 0 of the 10 in column
  // 14.
  printNumber(m, 9);
  EXPECT_EQ(cells(24, 12, 4), " 9  ");
  expectCursor(24, 15);
}

TEST_F(Printing, ACharacterReplacesAllPixelsOfItsCell) {
  // Colours the first two cells, so that the clear pixels of the glyph have something to replace
  // and the neighbour something to lose.
  fillBox(m, 0, 0, 15, 7, 1);
  drawCharacterCell(m, 1, 1, 'A');
  const Glyph& glyph = glyphOf('A');
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(pixelAt(frame().vram, x, y), (glyph[static_cast<std::size_t>(y)] >> (7 - x)) & 1 ? 3 : 0);
  EXPECT_EQ(pixelAt(frame().vram, 8, 0), 1);
  expectCursor(1, 1);
}

// Every character of the code page, drawn into the graphics screen, reads back from the text dump as itself; the
// blank 0 and 255 read as the space, the block elements (the shapes of the cursor) as no character.
TEST_F(Printing, EveryCharacterReadsBackFromTheGraphicsScreen) {
  // Forty to a row, so code 255 lands on row 7, column 16.
  for (int c = 0; c <= 255; ++c) drawCharacterCell(m, 1 + c / 40, 1 + c % 40, static_cast<std::uint8_t>(c));
  for (int c = 0; c <= 255; ++c) {
    SCOPED_TRACE(c);
    const char expected = c == 0 || c == 255 ? ' ' : c >= 219 && c <= 223 ? '?' : static_cast<char>(c);
    EXPECT_EQ(cells(1 + c / 40, 1 + c % 40, 1), std::string(1, expected));
  }
}

TEST_F(Printing, ANameWithAccentedLettersReadsBack) {
  locate(m, 5, 3);
  // The literal is split before the 5, which would otherwise be read as a further digit of the hex
  // escape.
  printText(m, "Jos\x82 Mu\xA4oz \x9C""5");
  EXPECT_EQ(cells(5, 1, 16), "  Jos\x82 Mu\xA4oz \x9C""5 ");
  expectCursor(5, 16);
}

TEST_F(Printing, AValueThatWouldRunPastTheRowStartsOnTheNext) {
  struct Case {
    int column;
    std::size_t length;
    bool newRow;
  };
  // A text fits when column + length - 1 is at most 40: 10 and 31 end exactly on 40, 10 and 36
  // would reach 45. At column 2 even a text of one full row moves down.
  for (const Case c : {Case{10, 36, true}, Case{10, 31, false}, Case{1, 40, false}, Case{2, 40, true}}) {
    SCOPED_TRACE(::testing::PrintToString(std::pair{c.column, c.length}));
    enter(ScreenMode::Graphics);
    locate(m, 5, c.column);
    printText(m, std::string(c.length, 'Q'));
    if (c.newRow) {
      EXPECT_EQ(rowText(frame(), 5), blanks(40));
      EXPECT_EQ(cells(6, 1, static_cast<int>(c.length)), std::string(c.length, 'Q'));
    } else {
      EXPECT_EQ(cells(5, c.column, static_cast<int>(c.length)), std::string(c.length, 'Q'));
    }
  }
  // The same check counts a number with its trailing space.
  enter(ScreenMode::Graphics);
  // Five characters from column 37 would reach 41, so the number moves down. From 36 they end on
  // 40, and the full row then carries the cursor to column 1 of row 6.
  locate(m, 5, 37);
  printNumber(m, 250);
  EXPECT_EQ(cells(6, 1, 5), " 250 ");
  enter(ScreenMode::Graphics);
  locate(m, 5, 36);
  printNumber(m, 250);
  EXPECT_EQ(cells(5, 36, 5), " 250 ");
  expectCursor(6, 1);
}

TEST_F(Printing, ALongTextWrapsCharacterByCharacter) {
  const std::string text = std::string(40, 'A') + "BCDEF";
  locate(m, 3, 1);
  // 45 characters fit on no row, so the text starts where it is. The 40th wraps the cursor to row
  // 4, five more follow there, and the line end goes on to row 5.
  printText(m, text, LineEnding::LineEnd);
  EXPECT_EQ(rowText(frame(), 3), std::string(40, 'A'));
  EXPECT_EQ(cells(4, 1, 6), "BCDEF ");
  expectCursor(5, 1);
}

TEST_F(Printing, ControlCharactersMoveTheCursor) {
  struct Case {
    std::string text;
    int column, row;
    int endRow, endColumn;
    std::string shown;  // row `row` from column 1
  };
  // Tab stops are 8 apart: after A the cursor is on 2, the tab takes it to 9, and B leaves it on
  // 10. A backspace only moves, so C survives in "AXC", and in column 1 it has no effect.
  const Case cases[] = {
      {"AB\rC", 1, 2, 3, 2, "AB"},
      {"AB\nC", 1, 2, 3, 2, "AB"},
      {"A\tB", 1, 2, 2, 10, "A       B"},
      {"\t", 9, 2, 2, 17, blanks(16)},
      {"ABC\b\bX", 1, 2, 2, 3, "AXC"},
      {"\bZ", 1, 2, 2, 2, "Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    enter(ScreenMode::Graphics);
    locate(m, c.row, c.column);
    printText(m, c.text);
    EXPECT_EQ(cells(c.row, 1, static_cast<int>(c.shown.size())), c.shown);
    expectCursor(c.endRow, c.endColumn);
  }
  // The loop reads only the starting row, so the character after the line end is looked for here
  // on the next one.
  enter(ScreenMode::Graphics);
  locate(m, 2, 1);
  printText(m, "AB\rC");
  EXPECT_EQ(cells(3, 1, 2), "C ");
}

TEST_F(Printing, MovingDownFromRow24ScrollsRowsOneTo24) {
  for (int row = 1; row <= 25; ++row) {
    locate(m, row, 1);
    printText(m, "ROW" + std::to_string(row));
  }
  // A copy, since the scroll changes the frame's own memory.
  const VideoMemory before = frame().vram;
  locate(m, 24, 30);
  printLineEnd(m);
  expectCursor(24, 1);
  for (int y = 0; y < 184; ++y)
    for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(pixelAt(frame().vram, x, y), pixelAt(before, x, y + 8));
  for (int y = 184; y < 192; ++y)
    for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(pixelAt(frame().vram, x, y), 0);
  for (int y = 192; y < 200; ++y)
    for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(pixelAt(frame().vram, x, y), pixelAt(before, x, y));
  EXPECT_EQ(cells(1, 1, 4), "ROW2");
  EXPECT_EQ(cells(23, 1, 5), "ROW24");
  EXPECT_EQ(cells(25, 1, 5), "ROW25");

  // From row 25 as well: the text window scrolls and the cursor lands on row 24.
  locate(m, 25, 1);
  // X replaces the R of ROW25 before the line end scrolls, and row 25 is outside the scrolled
  // window, hence "XOW25" below. This second scroll brings ROW3 to the top.
  printText(m, "X", LineEnding::LineEnd);
  expectCursor(24, 1);
  EXPECT_EQ(cells(1, 1, 4), "ROW3");
  EXPECT_EQ(cells(25, 1, 5), "XOW25");
  EXPECT_EQ(rowText(frame(), 24), blanks(40));
}

TEST_F(Printing, TheCharacterScreenScrollsTheSameWay) {
  enter(ScreenMode::Text);
  for (int row = 1; row <= 25; ++row) {
    locate(m, row, 75);
    printText(m, "R" + std::to_string(row));
  }
  // The dashes cover the whole of row 24, its label R24 included, so after the scroll row 23 holds
  // nothing else.
  locate(m, 24, 1);
  printText(m, std::string(80, '-'));  // the 80th character wraps the cursor down
  expectCursor(24, 1);
  EXPECT_EQ(cellText(frame(), 1, 75, 2), "R2");
  EXPECT_EQ(cellText(frame(), 23, 1, 80), std::string(80, '-'));
  EXPECT_EQ(cellText(frame(), 24, 1, 80), blanks(80));
  EXPECT_EQ(cellText(frame(), 25, 75, 3), "R25");
  EXPECT_EQ(frame().cursorRow, 24);
  EXPECT_EQ(frame().cursorColumn, 1);
}

TEST_F(Printing, SpacesAndTabsMoveToTheirColumn) {
  locate(m, 3, 1);
  printSpaces(m, 5);
  printText(m, "SCORE: 0");
  EXPECT_EQ(cells(3, 1, 14), "     SCORE: 0 ");
  locate(m, 4, 1);
  printSpaces(m, 45);  // counted modulo the width
  expectCursor(4, 6);

  locate(m, 5, 1);
  printText(m, std::string(30, 'X'));
  locate(m, 5, 1);
  // The tab prints spaces up to the column before its target: columns 1 to 11 lose their X, column
  // 12 keeps it.
  printTab(m, 12);
  EXPECT_EQ(cells(5, 1, 12), blanks(11) + "X");
  expectCursor(5, 12);

  locate(m, 6, 1);
  printText(m, std::string(19, 'Y'));
  // The cursor is on column 20, already past 12, so the tab goes to column 12 of the next row.
  printTab(m, 12);
  EXPECT_EQ(rowText(frame(), 6), std::string(19, 'Y') + blanks(21));
  expectCursor(7, 12);
  printTab(m, 12);  // already there: nothing printed
  expectCursor(7, 12);
}

TEST_F(Printing, PrintUsingFillsTheFieldAndKeepsTheLiteralText) {
  locate(m, 10, 1);
  printUsing(m, "Enter Skill Level (1-4) [#]: ", 2);
  EXPECT_EQ(cells(10, 1, 29), "Enter Skill Level (1-4) [2]: ");
  expectCursor(10, 30);
  locate(m, 11, 1);
  // Six places and three literal spaces make nine characters, which puts the cursor on 10: unlike
  // printNumber, nothing is added after the text.
  printUsing(m, "######   ", 1200);
  EXPECT_EQ(cells(11, 1, 10), "  1200    ");
  expectCursor(11, 10);
}

TEST(PrintUsingText, NumbersAreRoundedAndRightAligned) {
  struct Case {
    std::string format;
    double number;
    std::string text;
  };
  // A number too wide for its field is printed whole behind a %, and a minus sign takes up a
  // place, so -3 fits ## but not #. Halves round away from zero. Only the first field is filled,
  // and the text ends where a second would begin.
  const Case cases[] = {
      {"Enter Skill Level (1-4) [#]: ", 2, "Enter Skill Level (1-4) [2]: "},
      {"Enter Speed (1-500)  [####]: ", 500, "Enter Speed (1-500)  [ 500]: "},
      {"######   ", 1200, "  1200   "},
      {"######   ", 0, "     0   "},
      {"[#]", 12, "[%12]"},
      {"[##]", -2.5, "[-3]"},
      {"[#]", -2.5, "[%-3]"},
      {"[#]", 2.5, "[3]"},
      {"[#]", 2.4, "[2]"},
      {"[#]", 1.4999999, "[2]"},  // a float of 1.49999988 is 1.500000 in seven digits
      {"[###]", 99.5, "[100]"},
      {"[##]", 99.5, "[%100]"},
      {"A#B#C", 5, "A5B"},
      {"##.##", 3.14159, " 3.14"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format + " " + std::to_string(c.number));
    EXPECT_EQ(usingText(c.format, c.number), c.text);
  }
}

TEST(PrintUsingText, AFormatWithoutAFieldIsRefused) {
  expectIllegal([] { usingText("no field here", 1); });
}

TEST(NumberForms, NumberTextHasASignAndUpToSevenDigits) {
  struct Case {
    double value;
    std::string text;
  };
  // A space stands in the place of the plus sign, a zero before the point is left out, and
  // negative zero prints as plain 0. Longer values are rounded to seven digits: 1234567.8 gives
  // 1234568.
  const Case cases[] = {
      {250, " 250"},       {-20, "-20"},         {0, " 0"},           {-0.0, " 0"},
      {0.5, " .5"},        {-0.5, "-.5"},        {12.25, " 12.25"},   {9999999, " 9999999"},
      {1.0 / 3, " .3333333"}, {2.0 / 3, " .6666667"}, {1234567.8, " 1234568"}, {0.1, " .1"},
      {32767, " 32767"},   {-32768, "-32768"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(numberText(c.value), c.text);
  }
}

// Past seven digits before the point, or with more than four zeros after it, a number takes the exponent form;
// at each limit it does not yet.
TEST(NumberForms, TheExponentFormStartsPastEachLimit) {
  struct Case {
    float value;
    std::string text;
  };
  // 9999999 in the test above is still written out, while 1e7 takes the exponent. On the small
  // side .0001 is written out and 0.00001 becomes 1E-05. The mantissa keeps the limit of seven
  // digits.
  const Case cases[] = {
      {1e7f, " 1E+07"},          {12345678.0f, " 1.234568E+07"}, {-2.5e9f, "-2.5E+09"}, {1e38f, " 1E+38"},
      {0.0001f, " .0001"},       {0.00012345f, " .00012345"},    {0.00001f, " 1E-05"},  {-0.000012345f, "-1.2345E-05"},
      {1.5e-10f, " 1.5E-10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(numberText(c.value), c.text);
  }
}

// Floats whose exact value has an eighth significant digit of 5 and nothing after it: the dropped 5 rounds the
// seventh digit up, whether that digit is even or odd.
TEST(NumberForms, ADroppedFiveRoundsTheSeventhDigitUp) {
  struct Case {
    float value;
    std::string text;
  };
  // A float holds these halves and quarters exactly, so each is a true tie. Rounding ties to even
  // would turn 1000000.5 into 1000000; the rule here gives 1000001.
  const Case cases[] = {
      {1000000.5f, " 1000001"}, {1000001.5f, " 1000002"}, {-4000000.5f, "-4000001"},
      {100000.25f, " 100000.3"}, {100000.75f, " 100000.8"}, {8388607.5f, " 8388608"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(numberText(c.value), c.text);
  }
  EXPECT_EQ(usingText("########", 1000000.5f), " 1000001");
  EXPECT_EQ(usingText("#######.#", 100000.25f), " 100000.3");
}

// The game's numbers are single precision: NaN, an infinity or a magnitude that rounds past the largest float
// cannot be printed, in a field or on its own.
TEST_F(Printing, ANumberBeyondSinglePrecisionIsAnOverflow) {
  // 3.5e38 is finite as a double but lies above the largest float, about 3.4028e38, so it must be
  // refused like the infinities.
  const double values[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 1e39, -1e39, 3.5e38};
  for (const double value : values) {
    SCOPED_TRACE(value);
    expectRunError(files::ErrorCode::Overflow, [&] { usingText("[####]", value); });
    expectRunError(files::ErrorCode::Overflow, [&] { numberText(value); });
    locate(m, 5, 1);
    expectRunError(files::ErrorCode::Overflow, [&] { printUsing(m, "[####]", value); });
    expectRunError(files::ErrorCode::Overflow, [&] { printNumber(m, value); });
    // Not even the literal bracket of the format may appear: the number is checked before anything
    // is printed or the cursor moves.
    EXPECT_EQ(cells(5, 1, 10), blanks(10));
    expectCursor(5, 1);
  }
  // The largest float itself still prints.
  EXPECT_EQ(numberText(std::numeric_limits<float>::max()), " 3.402823E+38");
  // Seven significant digits, then zeros to fill up the 39 places before the point; the % is there
  // because the field has one place.
  EXPECT_EQ(usingText("#", -std::numeric_limits<float>::max()), "%-3402823" + std::string(32, '0'));
}

TEST_F(Printing, LocateKeepsOmittedArgumentsAndRefusesBadOnes) {
  locate(m, 7, 9);
  locate(m, 3);
  expectCursor(3, 9);
  locate(m, std::nullopt, 20);
  expectCursor(3, 20);
  // A start line given alone sets the stop line as well.
  locate(m, std::nullopt, std::nullopt, std::nullopt, 7);
  EXPECT_EQ(m.text.cursorStart, 7);
  EXPECT_EQ(m.text.cursorStop, 7);
  locate(m, std::nullopt, std::nullopt, std::nullopt, 2, 5);
  EXPECT_EQ(m.text.cursorStart, 2);
  EXPECT_EQ(m.text.cursorStop, 5);
  locate(m, 4, 5, 0);
  EXPECT_FALSE(m.text.cursorVisible);
  expectCursor(4, 5);

  struct Case {
    const char* what;
    std::optional<int> row, column, visible, start, stop;
  };
  // Most cases pair the bad argument with good ones that differ from the current state, to show
  // whether a refused call has stored part of them.
  const Case bad[] = {
      {"row 0", 0, 1, {}, {}, {}},          {"row 26", 26, 1, {}, {}, {}},
      {"column 0", 1, 0, {}, {}, {}},       {"column 41", 1, 41, {}, {}, {}},
      {"visible 2", 1, 1, 2, {}, {}},       {"start 32", 1, 1, 1, 32, {}},
      {"stop -1", 1, 1, 1, 0, -1},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.what);
    expectIllegal([&] { locate(m, c.row, c.column, c.visible, c.start, c.stop); });
    // All arguments have to be checked before the first is stored: "stop -1" comes with a valid
    // row, column, visibility and start, and none of them may take effect.
    expectCursor(4, 5);
    EXPECT_FALSE(m.text.cursorVisible);
    EXPECT_EQ(m.text.cursorStart, 2);
  }
}

TEST_F(Printing, Row25IsOpenOnlyWhileTheKeyLineIsHidden) {
  locate(m, 25, 40);
  expectCursor(25, 40);
  setKeyLine(m, true);
  expectIllegal([&] { locate(m, 25, 1); });
  locate(m, 24, 1);
  expectCursor(24, 1);
  EXPECT_EQ(rowText(frame(), 25).substr(0, 8), "1       ");
  setKeyLine(m, false);
  EXPECT_EQ(rowText(frame(), 25), blanks(40));
}

TEST_F(Printing, FunctionKeyTextsAreCutTo15AndShownOnTheKeyLine) {
  setFunctionKey(m, 1, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(m.keys.functionKeyText(1), "ABCDEFGHIJKLMNO");
  setFunctionKey(m, 10, "RUN\r");
  EXPECT_EQ(m.keys.functionKeyText(10), "RUN\r");
  expectIllegal([&] { setFunctionKey(m, 0, "X"); });
  expectIllegal([&] { setFunctionKey(m, 11, "X"); });
  setKeyLine(m, true);
  // Each key has eight columns: its number, at most six characters of its text and a space. The
  // stored text is longer than what is shown.
  EXPECT_EQ(cells(25, 1, 16), "1ABCDEF 2       ");
  // With the line already visible, a new text has to appear without another setKeyLine.
  setFunctionKey(m, 2, "LIST");
  EXPECT_EQ(cells(25, 9, 8), "2LIST   ");
}

TEST_F(Printing, TheTextModeCursorIsMirroredInTheFrame) {
  enter(ScreenMode::Text);
  EXPECT_EQ(textWidth(m), 80);
  locate(m, 5, 80);
  printText(m, "Z");
  // The array counts from 0 with kTextColumnsMax cells to a row, so row 5, column 80 is 4 rows
  // down plus 79.
  EXPECT_EQ(frame().chars[4 * kTextColumnsMax + 79], 'Z');
  EXPECT_EQ(frame().cursorRow, 6);
  EXPECT_EQ(frame().cursorColumn, 1);
  EXPECT_TRUE(frame().cursorVisible);
  locate(m, 7, 3, 0);
  EXPECT_EQ(frame().cursorRow, 7);
  EXPECT_EQ(frame().cursorColumn, 3);
  EXPECT_FALSE(frame().cursorVisible);
  expectIllegal([&] { locate(m, 1, 81); });
}

}  // namespace
}  // namespace leaper::video
