// The draw-string interpreter: reads one-letter pen commands with their counts and draws each move as a line
// from the graphics point, with both ends moved onto the screen, in the current drawing colour.
#include "machine/video/draw_string.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "machine/files/run_error.hpp"
#include "machine/machine.hpp"

namespace leaper::video {
namespace {

constexpr int kEnd = -1;
constexpr int kCoordinateMin = -32768;
constexpr int kCoordinateMax = 32767;

struct Direction {
  char letter;
  int dx;
  int dy;
};

// The eight pen moves, each one pixel per unit of its count.
constexpr std::array<Direction, 8> kMoves{{
    {'U', 0, -1},
    {'D', 0, 1},
    {'L', -1, 0},
    {'R', 1, 0},
    {'E', 1, -1},
    {'F', 1, 1},
    {'G', -1, 1},
    {'H', -1, -1},
}};

std::optional<Direction> moveFor(int letter) {
  const auto found = std::find_if(kMoves.begin(), kMoves.end(), [&](const Direction& d) { return d.letter == letter; });
  if (found == kMoves.end()) return std::nullopt;
  return *found;
}

// Hands out the text's characters with blanks and semicolons skipped and lower case raised to upper case.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  int peek() {
    skipFiller();
    if (at_ == text_.size()) return kEnd;
    const int code = static_cast<unsigned char>(text_[at_]);
    return code >= 'a' ? code - ('a' - 'A') : code;
  }
  int next() {
    const int code = peek();
    if (code != kEnd) ++at_;
    return code;
  }

 private:
  void skipFiller() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == ';')) ++at_;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

bool isLetter(int code) { return code >= 'A' && code <= 'Z'; }
bool isDigit(int code) { return code >= '0' && code <= '9'; }

// The count after a command: absent (end of text or a letter, which starts the next command) or a number with an
// optional sign; the character that ends the number is left for the next command.
std::optional<int> readCount(Reader& in) {
  const int first = in.peek();
  if (first == kEnd || isLetter(first)) return std::nullopt;
  int sign = 1;
  if (first == '+' || first == '-') {
    in.next();
    if (first == '-') sign = -1;
  }
  int value = 0;
  while (isDigit(in.peek())) {
    value = value * 10 + (in.next() - '0');
    // Counts are signed 16-bit numbers like every coordinate; stop before the sum can run away.
    if (value > kCoordinateMax + 1) throw files::RunError(files::ErrorCode::Overflow, files::RaisePlace::DrawCountRunsAway);
  }
  value *= sign;
  if (value > kCoordinateMax) throw files::RunError(files::ErrorCode::Overflow, files::RaisePlace::DrawCountTooLarge);
  return value;
}

int clampTo(int value, int high) { return std::clamp(value, 0, high); }

}  // namespace

void drawString(machine::Machine& m, std::string_view commands) {
  if (m.display.state().mode == ScreenMode::Text) throw files::RunError(files::ErrorCode::IllegalFunctionCall, files::RaisePlace::DrawInTextMode);

  Reader in(commands);
  bool blind = false;
  bool returning = false;
  for (int letter = in.next(); letter != kEnd; letter = in.next()) {
    if (letter == 'B') {
      blind = true;
      continue;
    }
    if (letter == 'N') {
      returning = true;
      continue;
    }
    if (letter == 'C') {
      const auto colour = readCount(in);
      if (!colour || *colour < 0 || *colour > 3) throw files::RunError(files::ErrorCode::IllegalFunctionCall, files::RaisePlace::DrawColourOutOfRange);
      m.graphics.drawColour = *colour;
      continue;
    }
    const auto move = moveFor(letter);
    if (!move) throw files::RunError(files::ErrorCode::IllegalFunctionCall, files::RaisePlace::DrawMoveMissing);

    const int count = readCount(in).value_or(1);
    auto& g = m.graphics;
    const int newX = g.pointX + move->dx * count;
    const int newY = g.pointY + move->dy * count;
    if (newX < kCoordinateMin || newX > kCoordinateMax || newY < kCoordinateMin || newY > kCoordinateMax) {
      throw files::RunError(files::ErrorCode::Overflow, files::RaisePlace::DrawMoveOffRange);
    }
    if (!blind) {
      m.display.edit([&](Frame& f) { rasterLine(f.vram, g.pointX, g.pointY, newX, newY, g.drawColour); });
    }
    if (returning) {
      g.pointX = clampTo(g.pointX, kScreenWidth - 1);
      g.pointY = clampTo(g.pointY, kScreenHeight - 1);
    } else {
      g.pointX = newX;
      g.pointY = newY;
    }
    blind = false;
    returning = false;
  }
}

}  // namespace leaper::video
