// Reading script files: one `<ms> <event>` a line, times never decreasing, `#` comments outside quotes, LF or
// CRLF line ends, UTF-8 text. Any fault is refused with the number of its line.
#include "platform/run/script.hpp"

#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/run/input_file.hpp"
#include "machine/input/code_page.hpp"

namespace leaper::platform::run {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string inQuotes(std::string_view text) {
  std::string quoted(1, '\'');
  quoted.append(text);
  quoted.push_back('\'');
  return quoted;
}

// One line of a script, read from left to right.
class LineReader {
 public:
  LineReader(std::string_view text, int number) : text_(text), number_(number) {}

  [[noreturn]] void fail(const std::string& what) const { throw ScriptError(number_, what); }

  void skipBlanks() {
    while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
  }
  // Nothing but blanks and perhaps a comment is left.
  bool atEnd() {
    skipBlanks();
    return pos_ == text_.size() || text_[pos_] == '#';
  }
  bool startsQuote() {
    skipBlanks();
    return pos_ < text_.size() && text_[pos_] == '"';
  }

  // The next word: everything up to a blank or a comment.
  std::string_view word() {
    skipBlanks();
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !isBlank(text_[pos_]) && text_[pos_] != '#') ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // A whole number written in decimal digits only, at most `limit`.
  std::optional<long long> number(std::string_view w, long long limit) const {
    if (w.empty() || w.size() > 13) return std::nullopt;
    long long value = 0;
    for (char c : w) {
      if (!isDigit(c)) return std::nullopt;
      value = value * 10 + (c - '0');
    }
    if (value > limit) return std::nullopt;
    return value;
  }

  // The characters of a quoted text, with \" and \\ undone; the opening quote is next.
  std::string quotedText() {
    skipBlanks();
    ++pos_;
    std::string out;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') return out;
      if (c == '\\') {
        if (pos_ == text_.size()) break;
        const char escaped = text_[pos_++];
        if (escaped != '"' && escaped != '\\')
          fail("unknown escape \\" + std::string(1, escaped) + " in a quoted text (only \\\" and \\\\ exist)");
        out += escaped;
        continue;
      }
      out += c;
    }
    fail("the quoted text has no closing quote");
  }

 private:
  std::string_view text_;
  int number_;
  std::size_t pos_ = 0;
};

// A code point as it is written in a message: U+ and at least four hexadecimal digits.
std::string codePointName(char32_t cp) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
  return name;
}

// A quoted text becomes one event holding its characters in the code page; an empty text is no event.
void readText(LineReader& line, ScriptEvent event, std::vector<ScriptEvent>& out) {
  const std::string text = line.quotedText();
  event.kind = ScriptEvent::Kind::Characters;
  for (std::size_t pos = 0; pos < text.size();) {
    const auto cp = input::nextCodePoint(text, pos);
    if (!cp) line.fail("the quoted text is not valid UTF-8");
    const auto character = input::cp437FromUnicode(*cp);
    if (const auto control = input::cp437ControlOfPicture(*cp))
      line.fail("the character " + codePointName(*cp) + " is the picture of the control code " +
                std::to_string(*control) + ", which a quoted text cannot type");
    if (!character) line.fail("the character " + codePointName(*cp) + " is not in the PC's character set");
    if (event.characters.size() == kMaxTextCharacters)
      line.fail("a quoted text holds at most " + std::to_string(kMaxTextCharacters) +
                " characters: split it over several lines");
    event.characters.push_back(static_cast<char>(*character));
  }
  if (!event.characters.empty()) out.push_back(std::move(event));
}

// The whole script, refused when it is larger than the limit: the stream may be an endless device.
std::string readAtMostLimit(std::istream& in) {
  std::string all;
  char chunk[64 * 1024];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    const auto got = static_cast<std::size_t>(in.gcount());
    if (all.size() + got > kMaxScriptBytes)
      throw ScriptError(0, "the script is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB");
    all.append(chunk, got);
  }
  return all;
}

ScriptEvent readWordEvent(LineReader& line, ScriptEvent event) {
  const std::string_view name = line.word();
  using Kind = ScriptEvent::Kind;
  if (name == "stick") {
    event.kind = Kind::Stick;
    const auto x = line.number(line.word(), 255);
    const auto y = line.number(line.word(), 255);
    if (!x || !y) line.fail("stick wants two whole numbers 0-255, as in 'stick 128 128'");
    event.x = static_cast<int>(*x);
    event.y = static_cast<int>(*y);
    return event;
  }
  if (name == "vram" || name == "png" || name == "text") {
    event.kind = name == "vram" ? Kind::Vram : name == "png" ? Kind::Png : Kind::Text;
    event.path = std::string(line.word());
    if (event.path.empty()) line.fail(std::string(name) + " needs a file name");
    return event;
  }
  if (name == "close") {
    event.kind = Kind::Close;
    return event;
  }
  const auto key = input::keyFromName(name);
  if (!key) line.fail("unknown key or event " + inQuotes(name));
  event.kind = Kind::Key;
  event.key = *key;
  return event;
}

// Adds the events of one line; `latest` is the time of the last line that had an event.
void readLine(std::string_view text, int number, std::chrono::milliseconds& latest, std::vector<ScriptEvent>& out) {
  LineReader line(text, number);
  if (line.atEnd()) return;
  const std::string_view time = line.word();
  const auto ms = line.number(time, kLatestMilliseconds);
  if (!ms && !time.empty() && time.find_first_not_of("0123456789") == std::string_view::npos)
    line.fail("the time " + std::string(time) + " is later than " + std::to_string(kLatestMilliseconds) +
              ", the latest millisecond a script may name");
  if (!ms) line.fail("the line must start with a whole number of milliseconds, not " + inQuotes(time));
  ScriptEvent event;
  event.at = std::chrono::milliseconds(*ms);
  event.line = number;
  if (std::chrono::milliseconds(*ms) < latest)
    line.fail("time " + std::to_string(*ms) + " comes before " + std::to_string(latest.count()) +
              " of an earlier line");
  if (line.atEnd()) line.fail("an event must follow the time " + std::to_string(*ms));
  if (line.startsQuote())
    readText(line, event, out);
  else
    out.push_back(readWordEvent(line, event));
  if (!line.atEnd()) line.fail("unexpected " + inQuotes(line.word()) + " after the event");
  latest = std::chrono::milliseconds(*ms);
}

}  // namespace

ScriptError::ScriptError(int line, const std::string& what) : std::runtime_error(what), line_(line) {}

std::vector<ScriptEvent> parseScript(std::istream& in) {
  const std::string all = readAtMostLimit(in);
  return parseScript(std::string_view(all));
}

std::vector<ScriptEvent> parseScript(std::string_view script) {
  if (script.size() > kMaxScriptBytes)
    throw ScriptError(0, "the script is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB");
  std::string_view rest = script;
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);  // a byte-order mark some editors write
  std::vector<ScriptEvent> events;
  std::chrono::milliseconds latest{0};
  int number = 0;
  while (!rest.empty()) {
    ++number;
    const std::size_t end = rest.find('\n');
    std::string_view text = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (text.ends_with('\r')) text.remove_suffix(1);
    readLine(text, number, latest, events);
  }
  return events;
}

std::vector<ScriptEvent> loadScript(const std::string& path) {
  std::string bytes;
  try {
    bytes = readInputFile(path, kMaxScriptBytes);
  } catch (const InputFileError& e) {
    if (e.tooLarge()) throw ScriptError(0, "the script is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB");
    throw ScriptError(0, std::string("cannot read the script: ") + e.what());
  }
  return parseScript(std::string_view(bytes));
}

}  // namespace leaper::platform::run
