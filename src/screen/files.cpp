// Stand-in until the file services are built.
#include "screen/files.hpp"

#include "screen/machine.hpp"

namespace leaper::screen {
// File calls without any effect: opening, writing and closing do nothing, reads give 0 or an empty
// string, and endOfFile is true from the start.
FileTable::FileTable() = default;
FileTable::~FileTable() = default;
void openFile(Machine&, int, std::string_view, FileMode) {}
void writeNumberLine(Machine&, int, double) {}
void writeTextLine(Machine&, int, std::string_view) {}
double readNumberItem(Machine&, int) { return 0; }
std::string readLineItem(Machine&, int) { return ""; }
bool endOfFile(Machine&, int) { return true; }
void closeAllFiles(Machine&) {}
}  // namespace leaper::screen
