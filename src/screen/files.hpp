// Numbered files in 128-byte blocks: opening, number and line items, the end test and closing.
#pragma once

#include <string>
#include <string_view>

namespace leaper::screen {

class Machine;

enum class FileMode { Input, Output, Random };

// The open files (the game uses only number 1).
class FileTable {
 public:
  FileTable();
  ~FileTable();
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;
};

void openFile(Machine& m, int number, std::string_view name, FileMode mode);
void writeNumberLine(Machine& m, int number, double x);
void writeTextLine(Machine& m, int number, std::string_view text);
double readNumberItem(Machine& m, int number);
std::string readLineItem(Machine& m, int number);
bool endOfFile(Machine& m, int number);
void closeAllFiles(Machine& m);

}  // namespace leaper::screen
