// The draw-string interpreter, in two parts: a command string is read once into steps (one-letter pen commands
// with their counts), and the steps draw each move as a line from the graphics point, with both ends moved onto
// the screen, in the current drawing colour.
#include "machine/video/draw_string.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

#include "machine/machine.hpp"

namespace leaper::video {
namespace {

constexpr int kEnd = -1;
constexpr int kCoordinateMin = -32768;
constexpr int kCoordinateMax = 32767;

struct Direction {
  int dx;
  int dy;
};

// The eight pen moves, each one pixel per unit of its count, by letter ('U', 'D', 'L', 'R', 'E', 'F', 'G', 'H').
constexpr std::optional<Direction> moveFor(int letter) {
  switch (letter) {
    case 'U': return Direction{0, -1};
    case 'D': return Direction{0, 1};
    case 'L': return Direction{-1, 0};
    case 'R': return Direction{1, 0};
    case 'E': return Direction{1, -1};
    case 'F': return Direction{1, 1};
    case 'G': return Direction{-1, 1};
    case 'H': return Direction{-1, -1};
    default: return std::nullopt;
  }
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

struct Count {
  std::optional<int> value;
  std::optional<files::RaisePlace> overflow;  // the count is too large: the place that raises it
};

// The count after a command: absent (end of text or a letter, which starts the next command) or a number with an
// optional sign; the character that ends the number is left for the next command.
Count readCount(Reader& in) {
  const int first = in.peek();
  if (first == kEnd || isLetter(first)) return {};
  int sign = 1;
  if (first == '+' || first == '-') {
    in.next();
    if (first == '-') sign = -1;
  }
  int value = 0;
  while (isDigit(in.peek())) {
    value = value * 10 + (in.next() - '0');
    // Counts are signed 16-bit numbers like every coordinate; stop before the sum can run away.
    if (value > kCoordinateMax + 1) return {std::nullopt, files::RaisePlace::DrawCountRunsAway};
  }
  value *= sign;
  if (value > kCoordinateMax) return {std::nullopt, files::RaisePlace::DrawCountTooLarge};
  return {value, std::nullopt};
}

DrawStep failure(files::ErrorCode code, files::RaisePlace place) {
  DrawStep s;
  s.kind = DrawStep::Kind::Fail;
  s.code = code;
  s.place = place;
  return s;
}

int clampTo(int value, int high) { return std::clamp(value, 0, high); }

// Carries out the steps on the machine's pen; each line goes to `draw` with its ends as the pen has them.
template <class Draw>
void run(machine::Machine& m, const std::vector<DrawStep>& steps, Draw&& draw) {
  auto& g = m.graphics;
  for (const DrawStep& s : steps) {
    switch (s.kind) {
      case DrawStep::Kind::Colour: g.drawColour = s.dx; break;
      case DrawStep::Kind::Fail: throw files::RunError(s.code, s.place);
      case DrawStep::Kind::Move: {
        const int newX = g.pointX + s.dx;
        const int newY = g.pointY + s.dy;
        if (newX < kCoordinateMin || newX > kCoordinateMax || newY < kCoordinateMin || newY > kCoordinateMax)
          throw files::RunError(files::ErrorCode::Overflow, files::RaisePlace::DrawMoveOffRange);
        if (!s.blind) draw(g.pointX, g.pointY, newX, newY, g.drawColour);
        if (s.returning) {
          g.pointX = clampTo(g.pointX, kScreenWidth - 1);
          g.pointY = clampTo(g.pointY, kScreenHeight - 1);
        } else {
          g.pointX = newX;
          g.pointY = newY;
        }
        break;
      }
    }
  }
}

}  // namespace

DrawProgram parseDrawString(std::string_view commands) {
  DrawProgram program;
  std::vector<DrawStep>& steps = program.steps;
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
      const Count colour = readCount(in);
      if (colour.overflow) {
        steps.push_back(failure(files::ErrorCode::Overflow, *colour.overflow));
        return program;
      }
      if (!colour.value || *colour.value < 0 || *colour.value > 3) {
        steps.push_back(failure(files::ErrorCode::IllegalFunctionCall, files::RaisePlace::DrawColourOutOfRange));
        return program;
      }
      DrawStep s;
      s.kind = DrawStep::Kind::Colour;
      s.dx = *colour.value;
      steps.push_back(s);
      continue;
    }
    const auto move = moveFor(letter);
    if (!move) {
      steps.push_back(failure(files::ErrorCode::IllegalFunctionCall, files::RaisePlace::DrawMoveMissing));
      return program;
    }
    const Count count = readCount(in);
    if (count.overflow) {
      steps.push_back(failure(files::ErrorCode::Overflow, *count.overflow));
      return program;
    }
    DrawStep s;
    s.blind = blind;
    s.returning = returning;
    s.dx = move->dx * count.value.value_or(1);
    s.dy = move->dy * count.value.value_or(1);
    steps.push_back(s);
    program.draws |= !blind;
    blind = false;
    returning = false;
  }
  return program;
}

const DrawProgram& DrawStringCache::programOf(std::string_view commands) {
  for (const Entry& e : entries_)
    if (e.used && e.text.size() == commands.size() && std::memcmp(e.text.data(), commands.data(), commands.size()) == 0)
      return e.program;
  Entry& e = entries_[next_];
  next_ = (next_ + 1) % kEntries;
  e.text.assign(commands);
  e.program = parseDrawString(commands);
  e.used = true;
  return e.program;
}

void drawString(machine::Machine& m, std::string_view commands) {
  if (m.display.state().mode == ScreenMode::Text) throw files::RunError(files::ErrorCode::IllegalFunctionCall, files::RaisePlace::DrawInTextMode);
  const DrawProgram& program = m.display.drawStrings().programOf(commands);
  const std::vector<DrawStep>& steps = program.steps;
  if (m.display.watched() || !program.draws) {
    // A watcher is told of every state an edit leaves: one edit for each line, as the pen draws them (and none for
    // a string that draws nothing).
    run(m, steps, [&](int x1, int y1, int x2, int y2, int colour) {
      m.display.edit([&](Frame& f) { rasterLine(f.vram, x1, y1, x2, y2, colour); });
    });
  } else {
    // Nobody looks between the lines: all of them in one edit.
    m.display.edit([&](Frame& f) {
      run(m, steps, [&](int x1, int y1, int x2, int y2, int colour) { rasterLine(f.vram, x1, y1, x2, y2, colour); });
    });
  }
}

}  // namespace leaper::video
