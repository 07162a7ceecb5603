// The items of a numbered file: number fields and lines read, number and text lines written, and the end test.
#pragma once

#include <string>
#include <string_view>

namespace leaper::screen {

class Machine;

void writeNumberLine(Machine& m, int number, double x);
void writeTextLine(Machine& m, int number, std::string_view text);
double readNumberItem(Machine& m, int number);
std::string readLineItem(Machine& m, int number);
bool endOfFile(Machine& m, int number);

}  // namespace leaper::screen
