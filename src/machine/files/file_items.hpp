// The items of a numbered file: number fields and lines read, number and text lines written, and the end test.
#pragma once

#include <string>
#include <string_view>

namespace leaper::machine {
class Machine;
}

namespace leaper::files {

void writeNumberLine(machine::Machine& m, int number, double x);
void writeTextLine(machine::Machine& m, int number, std::string_view text);
double readNumberItem(machine::Machine& m, int number);
std::string readLineItem(machine::Machine& m, int number);
bool endOfFile(machine::Machine& m, int number);

}  // namespace leaper::files
