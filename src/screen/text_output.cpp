// Stand-in until text output is built.
#include "screen/text_output.hpp"

#include "screen/machine.hpp"

namespace leaper::screen {
// Takes each text call and does nothing with it, leaving the machine unchanged; only numberText
// and textWidth return a value, the first the same text whatever the number.
void locate(Machine&, std::optional<int>, std::optional<int>, std::optional<int>, std::optional<int>, std::optional<int>) {}
void printText(Machine&, std::string_view, LineEnding) {}
void printNumber(Machine&, double, LineEnding) {}
void printLineEnd(Machine&) {}
void printUsing(Machine&, std::string_view, double) {}
void printSpaces(Machine&, int) {}
void printTab(Machine&, int) {}
std::string numberText(double) { return " 0"; }
void setKeyLine(Machine&, bool) {}
void setFunctionKey(Machine&, int, std::string_view) {}
// 40 columns in graphics mode, 80 otherwise, decided at each call.
int textWidth(const Machine& m) { return m.display.state().mode == ScreenMode::Graphics ? 40 : 80; }
void drawCharacterCell(Machine&, int, int, std::uint8_t) {}
}  // namespace leaper::screen
