// Music strings: notes, rests, lengths, octave, tempo, articulation and mode, read one command at a time and
// queued by the tone rule as they are read.
#include <array>
#include <cstdint>
#include <optional>

#include "machine/files/run_error.hpp"
#include "machine/machine.hpp"

namespace leaper::sound {
namespace {

// The twelve semitones of octave 6, from C.
constexpr std::array<int, 12> kOctaveSix{4186, 4435, 4699, 4978, 5274, 5588, 5920, 6272, 6645, 7040, 7459, 7902};

// Where A ... G stand among the semitones, and whether a sharp or a flat of it exists.
struct NoteLetter {
  int semitone;
  bool hasSharp;
  bool hasFlat;
};
constexpr std::array<NoteLetter, 7> kLetters{{
    {9, true, true},    // A
    {11, false, true},  // B
    {0, true, false},   // C
    {2, true, true},    // D
    {4, false, true},   // E
    {5, true, false},   // F
    {7, true, true},    // G
}};

// 32 units x 18.2 ticks x 60 s x 4 quarters.
constexpr std::int64_t kLengthConstant = 139776;
// Beyond this a length is capped anyway; it keeps many dots from overflowing.
constexpr std::int64_t kLengthLimit = 1 << 30;

[[noreturn]] void refuse(files::RaisePlace place) {
  throw files::RunError(files::ErrorCode::IllegalFunctionCall, place);
}

// Characters as every command string reads them: spaces and semicolons skipped, lower case as upper case.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // The next character without taking it, or 0 at the end.
  char peek() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == ';')) ++pos_;
    if (pos_ == text_.size()) return 0;
    auto code = static_cast<unsigned char>(text_[pos_]);
    if (code >= 97) code = static_cast<unsigned char>(code - 32);
    return static_cast<char>(code);
  }
  char take() {
    const char c = peek();
    if (c != 0) ++pos_;
    return c;
  }
  bool atEnd() { return peek() == 0; }

  // A count after a command letter: none at the end of the text or before a letter; otherwise an optional
  // sign and the digits that follow (none read as 0).
  std::optional<std::int64_t> count() {
    const char next = peek();
    if (next == 0 || (next >= 'A' && next <= 'Z')) return std::nullopt;
    bool negative = false;
    if (next == '+' || next == '-') {
      negative = next == '-';
      take();
    }
    std::int64_t value = 0;
    for (char c = peek(); c >= '0' && c <= '9'; c = peek()) {
      take();
      if (value < kLengthLimit) value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
  }

  int dots() {
    int n = 0;
    while (peek() == '.') {
      take();
      ++n;
    }
    return n;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

int requiredCount(Reader& r, int lowest, int highest) {
  const auto n = r.count();
  if (!n || *n < lowest || *n > highest) refuse(files::RaisePlace::MusicNumberOutOfRange);
  return static_cast<int>(*n);
}

int noteFrequency(int octave, int semitone) {
  const int shift = 6 - octave;
  const int top = kOctaveSix[static_cast<std::size_t>(semitone)];
  return shift == 0 ? top : (top + (1 << (shift - 1))) >> shift;
}

int capped(std::int64_t units) { return static_cast<int>(std::min<std::int64_t>(units, kMaxToneUnits)); }

// The base length of a note or rest of length n with its dots; 0 means it is skipped.
std::int64_t baseUnits(const MusicState& state, int length, int dots) {
  std::int64_t base = kLengthConstant / (static_cast<std::int64_t>(state.tempo) * length);
  for (int i = 0; i < dots && base < kLengthLimit; ++i) base = base * 3 / 2;
  return base;
}

void queueRest(machine::Machine& m, std::int64_t base) {
  if (base > 0) queueTone(m, 0, capped(base));
}

void queueNote(machine::Machine& m, int frequency, std::int64_t base) {
  if (base == 0) return;
  std::int64_t sounding = base;
  std::int64_t silent = 0;
  switch (m.sound.music.articulation) {
    case 1:  // legato
      break;
    case 2:  // staccato
      sounding = std::max<std::int64_t>(1, base * 3 / 4);
      silent = base / 4;
      break;
    default:
      sounding = std::max<std::int64_t>(1, base * 7 / 8);
      silent = base / 8;
      break;
  }
  queueTone(m, frequency, capped(sounding));
  if (silent > 0) queueTone(m, 0, capped(silent));
}

void playNote(machine::Machine& m, Reader& r, char letter) {
  const NoteLetter& note = kLetters[static_cast<std::size_t>(letter - 'A')];
  int semitone = note.semitone;
  const char accidental = r.peek();
  if (accidental == '#' || accidental == '+') {
    r.take();
    if (!note.hasSharp) refuse(files::RaisePlace::MusicNoSharp);
    ++semitone;
  } else if (accidental == '-') {
    r.take();
    if (!note.hasFlat) refuse(files::RaisePlace::MusicNoFlat);
    --semitone;
  }
  const auto n = r.count();
  if (n && (*n < 0 || *n > 64)) refuse(files::RaisePlace::MusicLengthOutOfRange);
  const int length = n && *n > 0 ? static_cast<int>(*n) : m.sound.music.noteLength;
  const int dots = r.dots();
  queueNote(m, noteFrequency(m.sound.music.octave, semitone), baseUnits(m.sound.music, length, dots));
}

void playNumberedNote(machine::Machine& m, Reader& r) {
  const int number = requiredCount(r, 0, 84);
  const std::int64_t base = baseUnits(m.sound.music, m.sound.music.noteLength, 0);
  if (number == 0) {
    queueRest(m, base);
    return;
  }
  queueNote(m, noteFrequency((number - 1) / 12, (number - 1) % 12), base);
}

void setMode(machine::Machine& m, Reader& r) {
  MusicState& state = m.sound.music;
  switch (r.take()) {
    case 'F': state.background = false; break;
    case 'B': state.background = true; break;
    case 'N': state.articulation = 0; break;
    case 'L': state.articulation = 1; break;
    case 'S': state.articulation = 2; break;
    default: refuse(files::RaisePlace::MusicUnknownMode);
  }
}

}  // namespace

void playMusic(machine::Machine& m, std::string_view text) {
  Reader r(text);
  MusicState& state = m.sound.music;
  while (!r.atEnd()) {
    const char command = r.take();
    switch (command) {
      case 'A': case 'B': case 'C': case 'D': case 'E': case 'F': case 'G':
        playNote(m, r, command);
        break;
      case 'L': state.noteLength = requiredCount(r, 1, 64); break;
      case 'O': state.octave = requiredCount(r, 0, 6); break;
      case 'T': state.tempo = requiredCount(r, 32, 255); break;
      case 'P': {
        const int length = requiredCount(r, 1, 64);
        queueRest(m, baseUnits(state, length, r.dots()));
        break;
      }
      case 'N': playNumberedNote(m, r); break;
      case 'M': setMode(m, r); break;
      default:
        // X included: there are no named strings for it to interpret.
        refuse(files::RaisePlace::MusicUnknownCommand);
    }
  }
}

}  // namespace leaper::sound
