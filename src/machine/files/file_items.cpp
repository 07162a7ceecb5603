// Number fields and lines read from a file, number and text lines written to one, and the end test.
#include <cfloat>
#include <cstdlib>
#include <string>

#include "machine/files/file_items.hpp"
#include "machine/files/open_file.hpp"
#include "machine/files/run_error.hpp"
#include "machine/machine.hpp"
#include "machine/video/number_text.hpp"

namespace leaper::files {
namespace {

constexpr std::size_t kMaxItemLength = 255;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The longest leading part of the text that forms a number (sign, digits with a decimal point, an exponent
// with E or D), as a single-precision value; 0 when the text does not start with a number.
double leadingNumber(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) ++digits;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && isDigit(text[i]); ++i) ++digits;
  if (digits == 0) return 0.0;
  std::string number(text.substr(0, i));
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && isDigit(text[j])) {
      while (j < text.size() && isDigit(text[j])) ++j;
      number = std::string(text.substr(0, i)) + 'E' + std::string(text.substr(i + 1, j - i - 1));
    }
  }
  // The program never changes the C locale, so the decimal point is '.'.
  const double value = std::strtod(number.c_str(), nullptr);
  // A magnitude beyond single precision is kept at its largest value rather than made infinite.
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

// The file is written with CR LF; a CR alone or an LF alone, as other systems' editors leave, ends a line too.
bool isLineEnd(std::uint8_t b) { return b == '\r' || b == '\n'; }

// Uses the line end that comes next, if one does: a CR and the one LF directly after it, or a lone LF.
void takeLineEnd(FileSystem& fs, OpenFile& f) {
  auto b = peekDataByte(fs, f);
  if (!b || !isLineEnd(*b)) return;
  takeByte(f);
  if (*b == '\n') return;
  b = peekDataByte(fs, f);
  if (b && *b == '\n') takeByte(f);
}

}  // namespace

double readNumberItem(machine::Machine& m, int number) {
  OpenFile& f = fileInMode(m, number, FileMode::Input);
  FileSystem& fs = m.files.fileSystem();
  for (;;) {
    const auto b = peekDataByte(fs, f);
    if (!b) throw RunError(ErrorCode::InputPastEnd, RaisePlace::NumberItemPastEnd).about(f.name);
    if (*b != ' ') break;
    takeByte(f);
  }
  std::string field;
  while (field.size() < kMaxItemLength) {
    const auto b = peekDataByte(fs, f);
    if (!b || *b == ' ' || *b == ',' || isLineEnd(*b)) break;
    field.push_back(static_cast<char>(*b));
    takeByte(f);
  }
  auto b = peekDataByte(fs, f);
  if (b && *b == ' ') {
    while (b && *b == ' ') {
      takeByte(f);
      b = peekDataByte(fs, f);
    }
  }
  if (b && *b == ',')
    takeByte(f);
  else
    takeLineEnd(fs, f);
  return leadingNumber(field);
}

std::string readLineItem(machine::Machine& m, int number) {
  OpenFile& f = fileInMode(m, number, FileMode::Input);
  FileSystem& fs = m.files.fileSystem();
  if (!peekDataByte(fs, f)) throw RunError(ErrorCode::InputPastEnd, RaisePlace::LineItemPastEnd).about(f.name);
  std::string line;
  while (line.size() < kMaxItemLength) {
    const auto b = peekDataByte(fs, f);
    if (!b || isLineEnd(*b)) break;
    line.push_back(static_cast<char>(*b));
    takeByte(f);
  }
  takeLineEnd(fs, f);
  return line;
}

bool endOfFile(machine::Machine& m, int number) {
  OpenFile& f = fileInMode(m, number, FileMode::Input);
  return !peekByte(m.files.fileSystem(), f).has_value();
}

void writeNumberLine(machine::Machine& m, int number, double x) {
  OpenFile& f = fileInMode(m, number, FileMode::Output);
  appendBytes(m, number, f, video::numberText(x) + " \r\n");
}

void writeTextLine(machine::Machine& m, int number, std::string_view text) {
  OpenFile& f = fileInMode(m, number, FileMode::Output);
  appendBytes(m, number, f, std::string(text) + "\r\n");
}

}  // namespace leaper::files
