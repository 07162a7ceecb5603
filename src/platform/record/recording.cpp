// Writing and reading the lines of a recording.
#include "platform/record/recording.hpp"

#include <array>
#include <charconv>
#include <cstdio>
#include <utility>

#include "platform/run/input_file.hpp"
#include "platform/run/script.hpp"

namespace leaper::platform::record {
namespace {

// Turns recorded inputs into lines of text and back. A recording is a header line and then one
// entry a line, the first being the start-up display. The tables below pair each value with its
// word and serve both formatEntry and parseEntry, so the two directions cannot drift apart in
// their words. When loading, parseRecording checks the header, the length of every line and the
// first entry, and notes where the lines start; later entries are parsed when Recording::line is
// asked for them. Errors are thrown as RecordingError, and the outer functions add the file's name
// and line.
constexpr std::string_view kMagic = "leaper-recording";

// The word is what stands in the file; the request is the phrase for messages about what was asked
// for or found.
struct KindName {
  Entry::Kind kind;
  std::string_view word;
  std::string_view request;
};
constexpr std::array<KindName, 8> kKinds{{
    {Entry::Kind::Display, "display", "the start-up display"},
    {Entry::Kind::Clock, "clock", "the time of day"},
    {Entry::Kind::Key, "key", "a key read"},
    {Entry::Kind::Wait, "wait", "a key wait"},
    {Entry::Kind::Stick, "stick", "a joystick sample"},
    {Entry::Kind::File, "file", "a file call"},
    {Entry::Kind::Cut, "cut", "an end from outside"},
    {Entry::Kind::End, "end", "the end of the program"},
}};

struct OpName {
  FileOp op;
  std::string_view word;
};
// An operation needs a row here to be replayed: wordOf writes one without a row as "?", which
// readFileEntry refuses.
constexpr std::array<OpName, 11> kOps{{
    {FileOp::Open, "open"},
    {FileOp::OpenRead, "open-read"},
    {FileOp::OpenOverwrite, "open-overwrite"},
    {FileOp::Create, "create"},
    {FileOp::Read, "read"},
    {FileOp::Write, "write"},
    {FileOp::Sync, "sync"},
    {FileOp::Close, "close"},
    {FileOp::Rename, "rename"},
    {FileOp::Remove, "remove"},
    {FileOp::Lock, "lock"},
}};

struct OutcomeName {
  FileOutcome outcome;
  std::string_view word;
};
// New rows go before the last one, because outcomeWord falls back on whatever stands there.
constexpr std::array<OutcomeName, 13> kOutcomes{{
    {leaper::files::FileFailure::None, "ok"},
    {leaper::files::FileFailure::NotFound, "not-found"},
    {leaper::files::FileFailure::NoSpace, "no-space"},
    {leaper::files::FileFailure::ReadOnly, "read-only"},
    {leaper::files::FileFailure::PermissionDenied, "permission-denied"},
    {leaper::files::FileFailure::NotReady, "not-ready"},
    {leaper::files::FileFailure::MediaError, "media-error"},
    {leaper::files::FileFailure::DeviceError, "device-error"},
    {leaper::files::FileFailure::BadName, "bad-name"},
    {leaper::files::FileFailure::NotARegularFile, "not-a-regular-file"},
    {leaper::files::FileFailure::TooManyOpen, "too-many-open"},
    {leaper::files::FileFailure::TooLarge, "too-large"},
    {leaper::files::FileFailure::Other, "other"},
}};

// A kind of failure the table does not know is written as the last, "other".
std::string_view outcomeWord(FileOutcome outcome) {
  for (const auto& o : kOutcomes)
    if (o.outcome == outcome) return o.word;
  return kOutcomes.back().word;
}

constexpr std::string_view kHexDigits = "0123456789abcdef";

std::string hexOf(std::string_view bytes) {
  // An empty string would vanish when the line is split into words, and the entry would be one
  // word short.
  if (bytes.empty()) return "-";
  std::string hex;
  hex.reserve(2 * bytes.size());
  for (const char c : bytes) {
    // Where char is signed, a byte above 127 would be negative and give a wrong index. As
    // unsigned, 0xF3 gives 15 and 3, written "f3".
    const auto b = static_cast<unsigned char>(c);
    hex += kHexDigits[b >> 4];
    hex += kHexDigits[b & 15U];
  }
  return hex;
}

struct DisplayName {
  machine::StartupDisplay display;
  std::string_view word;
};
constexpr std::array<DisplayName, 3> kDisplays{{
    {machine::StartupDisplay::Colour, "colour"},
    {machine::StartupDisplay::Mono, "mono"},
    {machine::StartupDisplay::MonoOnly, "mono-only"},
}};

const KindName& nameOf(Entry::Kind kind) {
  for (const auto& k : kKinds)
    if (k.kind == kind) return k;
  return kKinds.back();
}

// Splits at runs of blanks and tabs, so "key 65  30" gives three words and surrounding blanks give
// none. The words are views into the line, whose text must outlive them.
std::vector<std::string_view> wordsOf(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t", pos);
    if (start == std::string_view::npos) break;
    // The last word has no blank after it: find_first_of gives npos, and min turns that into the
    // line's length.
    const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
    words.push_back(line.substr(start, end - start));
    pos = end;
  }
  return words;
}

// Being noreturn, it lets the callers use a pointer or value right after the check that calls it,
// without an else.
[[noreturn]] void fault(const std::string& what) { throw RecordingError(what); }

// A whole decimal number within [low, high], nothing else in the word.
template <class T>
T numberOf(std::string_view word, T low, T high, std::string_view what) {
  // from_chars skips no blanks and takes no plus sign. The end check refuses "12x", and a number
  // too large for T comes back as an error rather than wrapped: 256 read as a std::uint8_t is
  // refused.
  T value{};
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || value < low || value > high)
    fault(std::string(what) + " wants a whole number " + std::to_string(low) + "-" + std::to_string(high) +
          ", not '" + std::string(word) + "'");
  return value;
}

// HH:MM:SS.hh, every field two digits.
machine::TimeOfDay clockOf(std::string_view word) {
  // The shape is settled first, since field reads characters up to index 10 without checking the
  // length.
  const bool shaped = word.size() == 11 && word[2] == ':' && word[5] == ':' && word[8] == '.';
  // Gives -1 for a character that is no digit or a value above its limit, so one test below covers
  // every field: in "23:59:60.00" the seconds give 60, above 59, and the word is refused.
  auto field = [&](std::size_t at, int high) {
    const char a = word[at], b = word[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
    const int value = (a - '0') * 10 + (b - '0');
    return value <= high ? value : -1;
  };
  machine::TimeOfDay t{};
  if (shaped) t = {field(0, 23), field(3, 59), field(6, 59), field(9, 99)};
  if (!shaped || t.hours < 0 || t.minutes < 0 || t.seconds < 0 || t.hundredths < 0)
    fault("a time of day is HH:MM:SS.hh, not '" + std::string(word) + "'");
  return t;
}

// A time in nanoseconds, within a script's times: a later one would overflow the waits that follow it.
machine::Nanos timeOf(std::string_view word) {
  constexpr std::int64_t kLatest = run::kLatestMilliseconds * 1'000'000;
  // Read as unsigned first only to choose the message: a number too large is called too late, not
  // malformed.
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // On overflow from_chars still moves past all the digits, so end shows whether the word was a
  // number throughout. Twenty nines overflow 64 bits and are still whole.
  const bool whole = !word.empty() && end == word.data() + word.size();
  if (whole && (error == std::errc::result_out_of_range || (error == std::errc() && value > kLatest)))
    fault("the time " + std::string(word) + " is later than " + std::to_string(kLatest) +
          " nanoseconds (" + std::to_string(run::kLatestMilliseconds) + " ms), the latest a recording may name");
  // What is left to refuse here is malformed: an empty word, letters or a minus sign.
  return machine::Nanos{numberOf<std::int64_t>(word, 0, kLatest, "a time")};
}

// The count includes the leading word, and words must not be empty, as the message quotes the
// first.
void wantWords(const std::vector<std::string_view>& words, std::size_t count, std::string_view shape) {
  if (words.size() != count) fault("'" + std::string(words[0]) + "' is written " + std::string(shape));
}

// Lower-case hexadecimal, two digits a byte; '-' for no bytes.
std::string bytesOf(std::string_view hex) {
  if (hex == "-") return {};
  // An odd length would leave half a byte, and upper-case digits are refused. Past this test each
  // find below gives 0 to 15, never npos.
  if (hex.size() % 2 != 0 || hex.find_first_not_of(kHexDigits) != std::string_view::npos)
    fault("the bytes of a read are pairs of hexadecimal digits 0-9 a-f (or '-' for none), not '" +
          std::string(hex.substr(0, 16)) + (hex.size() > 16 ? "...'" : "'"));
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  // Two digits make one byte: "1f" is 1 * 16 + 15 = 31.
  for (std::size_t i = 0; i < hex.size(); i += 2)
    bytes += static_cast<char>(kHexDigits.find(hex[i]) * 16 + kHexDigits.find(hex[i + 1]));
  return bytes;
}

void readFileEntry(const std::vector<std::string_view>& words, Entry& entry) {
  // Guards words[1] and words[2] below; the exact count can be checked only once the call and its
  // outcome are known.
  if (words.size() < 3) fault("'file' is written 'file CALL OUTCOME', with the bytes after 'read ok'");
  const OpName* op = nullptr;
  for (const auto& o : kOps)
    if (o.word == words[1]) op = &o;
  if (!op) fault("'" + std::string(words[1]) + "' is not a file call");
  const OutcomeName* outcome = nullptr;
  for (const auto& o : kOutcomes)
    if (o.word == words[2]) outcome = &o;
  if (!outcome) fault("'" + std::string(words[2]) + "' is not the outcome of a file call");
  entry.op = op->op;
  entry.outcome = outcome->outcome;
  // Only a read that succeeded carries a fourth word, even when it gave no bytes. formatEntry
  // tests the same condition, and the two must change together.
  const bool givesBytes = entry.op == FileOp::Read && entry.outcome == kFileOk;
  wantWords(words, givesBytes ? 4 : 3, givesBytes ? "'file read ok BYTES'" : "'file CALL OUTCOME'");
  if (givesBytes) entry.bytes = bytesOf(words[3]);
}

}  // namespace

std::string headerLine(std::string_view programVersion) {
  // The version has to be a single word without blanks: checkHeader accepts exactly three words.
  return std::string(kMagic) + " " + std::to_string(kFormatVersion) + " " + std::string(programVersion);
}

void checkHeader(std::string_view line, std::string_view programVersion) {
  const auto words = wordsOf(line);
  // The checks go from general to particular, so the message names the first thing that differs:
  // the kind of file, then the format, then the program's version.
  if (words.size() != 3 || words[0] != kMagic) fault("not a recording (it does not start with " + std::string(kMagic) + ")");
  if (words[1] == "1")
    fault("a recording of format 1, made before recordings held the score file; this program reads format " +
          std::to_string(kFormatVersion) + ": record the run again");
  // Compared as text, so a number written with a leading zero does not match.
  if (words[1] != std::to_string(kFormatVersion))
    fault("a recording of format " + std::string(words[1]) + "; this program reads format " +
          std::to_string(kFormatVersion));
  if (words[2] != programVersion)
    fault("recorded by leaper " + std::string(words[2]) + "; this is leaper " + std::string(programVersion) +
          ", whose game may differ");
}

// Writes the kind's word and only the fields that kind uses, without a line end, in the form
// parseEntry reads.
std::string formatEntry(const Entry& entry) {
  std::string line(nameOf(entry.kind).word);
  switch (entry.kind) {
    case Entry::Kind::Display:
      for (const auto& d : kDisplays)
        if (d.display == entry.display) line += " " + std::string(d.word);
      break;
    case Entry::Kind::Clock: {
      // A time within its ranges takes 12 characters with the leading blank, and the closing zero
      // makes 13.
      char text[16];
      std::snprintf(text, sizeof text, " %02d:%02d:%02d.%02d", entry.clock.hours, entry.clock.minutes,
                    entry.clock.seconds, entry.clock.hundredths);
      line += text;
      break;
    }
    case Entry::Kind::Key:
      // A read that found no key is written too, as "none": the playback needs one line for each
      // read.
      if (entry.key)
        line += " " + std::to_string(entry.key->character) + " " + std::to_string(entry.key->scan);
      else
        line += " none";
      break;
    case Entry::Kind::Wait:
    case Entry::Kind::Cut:
      line += " " + std::to_string(entry.at.count());
      break;
    case Entry::Kind::Stick:
      // An axis without a reading is written "-", so there are always four words after "stick", as
      // in "stick 128 - 0 255".
      for (const auto& axis : entry.stick) line += axis ? " " + std::to_string(*axis) : std::string(" -");
      break;
    case Entry::Kind::File:
      line += " " + std::string(wordOf(entry.op)) + " " + std::string(outcomeWord(entry.outcome));
      if (entry.op == FileOp::Read && entry.outcome == kFileOk) line += " " + hexOf(entry.bytes);
      break;
    case Entry::Kind::End:
      break;
  }
  return line;
}

// Throws RecordingError without naming the place, which only the caller knows. Words beyond those
// a kind uses are refused, not ignored.
Entry parseEntry(std::string_view line) {
  const auto words = wordsOf(line);
  if (words.empty()) fault("an empty line");
  Entry entry;
  const KindName* kind = nullptr;
  for (const auto& k : kKinds)
    if (k.word == words[0]) kind = &k;
  if (!kind) fault("'" + std::string(words[0]) + "' is not an input");
  entry.kind = kind->kind;
  switch (entry.kind) {
    case Entry::Kind::Display: {
      wantWords(words, 2, "'display colour', 'display mono' or 'display mono-only'");
      const DisplayName* found = nullptr;
      for (const auto& d : kDisplays)
        if (d.word == words[1]) found = &d;
      if (!found) fault("'" + std::string(words[1]) + "' is not a display");
      entry.display = found->display;
      break;
    }
    case Entry::Kind::Clock:
      wantWords(words, 2, "'clock HH:MM:SS.hh'");
      entry.clock = clockOf(words[1]);
      break;
    case Entry::Kind::Key:
      // The key is left empty, which is how a read that found nothing is handed back.
      if (words.size() == 2 && words[1] == "none") break;
      wantWords(words, 3, "'key CHARACTER SCAN' or 'key none'");
      entry.key = input::Keystroke{numberOf<std::uint8_t>(words[1], 0, 255, "a character"),
                                    numberOf<std::uint8_t>(words[2], 0, 255, "a scan code")};
      break;
    case Entry::Kind::Wait:
    case Entry::Kind::Cut:
      wantWords(words, 2, "with a time in nanoseconds");
      entry.at = timeOf(words[1]);
      break;
    case Entry::Kind::Stick:
      wantWords(words, 5, "'stick X1 Y1 X2 Y2', each 0-255 or '-'");
      // Word 0 is "stick", so axis i stands in word i + 1; a "-" leaves the axis empty.
      for (std::size_t i = 0; i < 4; ++i)
        if (words[i + 1] != "-") entry.stick[i] = numberOf<int>(words[i + 1], 0, 255, "an axis");
      break;
    case Entry::Kind::File:
      readFileEntry(words, entry);
      break;
    case Entry::Kind::End:
      wantWords(words, 1, "alone");
      break;
  }
  return entry;
}

std::string_view requestOf(Entry::Kind kind) { return nameOf(kind).request; }

std::string_view wordOf(FileOp op) {
  for (const auto& o : kOps)
    if (o.op == op) return o.word;
  return "?";
}

Recording::Line Recording::line(std::size_t index) const {
  // The starts are offsets, not views, so they stay right when the Recording is moved. The text of
  // the returned line is a view into text_ and is valid only while that is unchanged.
  const std::size_t start = starts_.at(index);
  const std::size_t newline = text_.find('\n', start);
  // The last line may lack its line end (an editor that writes none): it reads as the line it is.
  std::string_view text =
      std::string_view(text_).substr(start, newline == std::string::npos ? std::string_view::npos : newline - start);
  // Accepts files whose lines end in a carriage return and a line feed.
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  Line line{static_cast<int>(index) + 2, text, std::nullopt, ""};
  try {
    line.entry = parseEntry(text);
  } catch (const RecordingError& e) {
    // The error is kept in the line instead of leaving the function, so a playback can run up to a
    // bad line and is ended only there.
    line.fault = e.what();
  }
  return line;
}

Recording parseRecording(std::string text, std::string name, std::string_view programVersion) {
  Recording recording;
  recording.name = std::move(name);
  recording.text_ = std::move(text);
  const std::string& all = recording.text_;
  if (all.empty()) fault(recording.name + ": an empty file, not a recording");
  int number = 0;
  // A final line end starts no further line, as pos then equals the size. Blank lines between
  // entries are counted, which keeps the numbers the same as in an editor.
  for (std::size_t pos = 0; pos < all.size();) {
    const std::size_t newline = all.find('\n', pos);
    const std::size_t end = newline == std::string::npos ? all.size() : newline;
    ++number;
    // A carriage return does not count: "end" with both line-end characters, starting at 10, has
    // its line feed at 14 and a length of 4 - 1 = 3. The test end > pos keeps an empty first line
    // from reading before the text.
    const std::size_t length = end - pos - (end > pos && all[end - 1] == '\r' ? 1 : 0);
    if (length > kMaxRecordingLine)
      fault(recording.name + ":" + std::to_string(number) + ": the line is longer than " +
            std::to_string(kMaxRecordingLine >> 10) + " KiB");
    if (number == 1) {
      std::string_view header = std::string_view(all).substr(pos, end - pos);
      if (!header.empty() && header.back() == '\r') header.remove_suffix(1);
      try {
        checkHeader(header, programVersion);
      } catch (const RecordingError& e) {
        fault(recording.name + ":1: " + e.what());
      }
    } else {
      recording.starts_.push_back(pos);
    }
    pos = end + 1;
  }
  const auto first = recording.size() > 0 ? std::optional(recording.line(0)) : std::nullopt;
  if (!first || !first->entry || first->entry->kind != Entry::Kind::Display)
    fault(recording.name + ":2: the recording does not begin with the start-up display");
  return recording;
}

Recording loadRecording(const std::string& path, std::string_view programVersion) {
  std::string bytes;
  try {
    // The limit is handed to the reader, and its error is turned into a RecordingError, so that a
    // file that cannot be read fails in the same way as one that cannot be parsed.
    bytes = run::readInputFile(path, kMaxRecordingBytes);
  } catch (const run::InputFileError& e) {
    if (e.tooLarge())
      fault("the recording " + path + " is larger than " + std::to_string(kMaxRecordingBytes >> 20) + " MiB");
    fault("cannot read the recording " + path + ": " + e.what());
  }
  // The path becomes the recording's name and so the start of every message about one of its
  // lines.
  return parseRecording(std::move(bytes), path, programVersion);
}

}  // namespace leaper::platform::record
