// The recording's lines: every input written and read back alike, the faults of a line that cannot be read, and
// the header that tells a recording of this program from anything else.
#include "platform/record/recording.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace leaper::platform::record {
namespace {

using namespace std::chrono_literals;

// The call must throw a RecordingError whose message holds `fault`.
template <class Call>
void expectFault(Call&& call, const std::string& fault) {
  try {
    call();
    ADD_FAILURE() << "taken without a fault";
  } catch (const RecordingError& e) {
    // Only a part of the message is looked for, so a case can leave out the text around it. An
    // exception of another type is not caught here and fails the test.
    EXPECT_NE(std::string(e.what()).find(fault), std::string::npos) << e.what();
  }
}

// An empty key stands for a poll that found nothing, written "key none". It differs from a
// keystroke whose character is 0, such as "key 0 72".
Entry keyEntry(std::optional<input::Keystroke> key) {
  Entry e(Entry::Kind::Key);
  e.key = key;
  return e;
}

TEST(RecordingFormat, EveryInputIsWrittenAsALineThatReadsBackTheSame) {
  Entry display(Entry::Kind::Display);
  display.display = machine::StartupDisplay::MonoOnly;
  Entry clock(Entry::Kind::Clock);
  // The single-digit seconds and hundredths show the padding to two digits: 7 and 3 become 07.03.
  clock.clock = {23, 59, 7, 3};
  Entry wait(Entry::Kind::Wait);
  // The odd last nanosecond would be lost if the time passed through milliseconds or were rounded.
  wait.at = 1250000001ns;
  Entry cut(Entry::Kind::Cut);
  cut.at = 98000000000ns;
  Entry latest(Entry::Kind::Wait);
  latest.at = 1000000000000000000ns;  // 10^12 ms, the latest time a script may name
  Entry stick(Entry::Kind::Stick);
  // An axis without a value is written as "-", which keeps it apart from a real reading of 0.
  stick.stick = {0, 255, std::nullopt, 128};
  const auto file = [](FileOp op, FileOutcome outcome, std::string bytes = {}) {
    Entry e(Entry::Kind::File);
    e.op = op;
    e.outcome = outcome;
    e.bytes = std::move(bytes);
    return e;
  };
  // The read with bytes passes its length, 9, because its data holds a zero byte at which a plain
  // literal would end. A read of no bytes is written "-", so the line still has its last field.
  const struct {
    Entry entry;
    std::string line;
  } cases[] = {
      {display, "display mono-only"},
      {clock, "clock 23:59:07.03"},
      {keyEntry(input::Keystroke{107, 0}), "key 107 0"},
      {keyEntry(input::Keystroke{0, 72}), "key 0 72"},
      {keyEntry(std::nullopt), "key none"},
      {wait, "wait 1250000001"},
      {cut, "cut 98000000000"},
      {latest, "wait 1000000000000000000"},
      {stick, "stick 0 255 - 128"},
      {file(FileOp::Open, kFileOk), "file open ok"},
      {file(FileOp::OpenRead, kFileOk), "file open-read ok"},
      {file(FileOp::Read, kFileOk, std::string(" 250 \r\n\x00\xff", 9)), "file read ok 20323530200d0a00ff"},
      {file(FileOp::Read, kFileOk), "file read ok -"},
      {file(FileOp::Lock, kFileOk), "file lock ok"},
      {file(FileOp::OpenRead, leaper::files::FileFailure::TooLarge), "file open-read too-large"},
      {file(FileOp::Rename, kFileOk), "file rename ok"},
      {Entry(Entry::Kind::End), "end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(formatEntry(c.entry), c.line);
    const Entry back = parseEntry(c.line);
    // Formatting the parsed entry again compares all its written fields at once, whatever its
    // kind, without a comparison for each.
    EXPECT_EQ(formatEntry(back), c.line);
    EXPECT_EQ(back.kind, c.entry.kind);
    EXPECT_EQ(back.bytes, c.entry.bytes);
  }
  EXPECT_EQ(parseEntry("key 0 72").key, (input::Keystroke{0, 72}));
  EXPECT_EQ(parseEntry("stick 0 255 - 128").stick, stick.stick);
  EXPECT_EQ(parseEntry("wait 1250000001").at, 1250000001ns);
}

TEST(RecordingFormat, ALineThatCannotBeReadSaysWhatIsWrong) {
  // The times probe the limit from both sides of the integer range: one nanosecond too many, the
  // largest signed 64-bit value, and a number too big for 64 bits. All three are reported as too
  // late, with the digits as written.
  const struct {
    const char* line;
    const char* fault;
  } cases[] = {
      {"", "an empty line"},
      {"press 13", "'press' is not an input"},
      {"key 256 0", "whole number 0-255, not '256'"},
      {"key 13", "'key CHARACTER SCAN' or 'key none'"},
      {"key 1x 0", "not '1x'"},
      {"key -1 0", "not '-1'"},
      {"clock 24:00:00.00", "HH:MM:SS.hh, not '24:00:00.00'"},
      {"clock 12:00:00", "HH:MM:SS.hh"},
      {"wait", "with a time in nanoseconds"},
      {"wait -5", "not '-5'"},
      {"wait 1000000000000000001",
       "the time 1000000000000000001 is later than 1000000000000000000 nanoseconds (1000000000000 ms), the latest a "
       "recording may name"},
      {"wait 9223372036854775807", "the time 9223372036854775807 is later than"},
      {"cut 99999999999999999999", "the time 99999999999999999999 is later than"},
      {"stick 1 2 3", "'stick X1 Y1 X2 Y2'"},
      {"stick 1 2 3 300", "not '300'"},
      {"display vga", "'vga' is not a display"},
      {"end now", "alone"},
      {"file", "'file CALL OUTCOME'"},
      {"file open", "'file CALL OUTCOME'"},
      {"file jump ok", "'jump' is not a file call"},
      {"file open fine", "'fine' is not the outcome of a file call"},
      {"file open ok 00", "'file CALL OUTCOME'"},
      {"file read ok", "'file read ok BYTES'"},
      {"file read ok 0", "pairs of hexadecimal digits"},
      {"file read ok 0G", "pairs of hexadecimal digits"},
      {"file read ok 0A", "pairs of hexadecimal digits"},
  };
  // Hexadecimal digits are taken only in lower case: 0A is refused here, while 0d0a is read in the
  // round trip above. A byte string thus has a single written form.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    expectFault([&] { parseEntry(c.line); }, c.fault);
  }
}

TEST(RecordingFormat, TheHeaderNamesTheFormatAndTheProgramVersionAndOnlyAMatchIsTaken) {
  EXPECT_EQ(headerLine("0.1.0"), "leaper-recording 2 0.1.0");
  EXPECT_NO_THROW(checkHeader("leaper-recording 2 0.1.0", "0.1.0"));
  // A header needs all three parts, so one without a program version is not a recording at all.
  // Format 1 has a message of its own, which tells the user to record again.
  const struct {
    const char* header;
    const char* fault;
  } cases[] = {
      {"0 \"k\"", "not a recording"},
      {"leaper-recording 1", "not a recording"},
      {"leaper-recording 3 0.1.0", "a recording of format 3; this program reads format 2"},
      {"leaper-recording 1 0.1.0",
       "a recording of format 1, made before recordings held the score file; this program reads format 2: record "
       "the run again"},
      {"leaper-recording 2 0.2.0", "recorded by leaper 0.2.0; this is leaper 0.1.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    expectFault([&] { checkHeader(c.header, "0.1.0"); }, c.fault);
  }
}

TEST(RecordingFormat, AFileIsReadLineByLineAndALastLineWithoutItsLineEndReadsAsThatLine) {
  const Recording r =
      parseRecording("leaper-recording 2 0.1.0\r\ndisplay mono\r\nkex\nkey 13 0\nwait 12", "r.txt", "0.1.0");
  // The header is checked and not kept, so five lines of text give four entries, and entry 0
  // carries line number 2.
  ASSERT_EQ(r.size(), 4U);
  EXPECT_EQ(r.name, "r.txt");
  EXPECT_EQ(r.line(0).number, 2);
  EXPECT_EQ(r.line(0).entry->display, machine::StartupDisplay::Mono) << "a CR before the line end is dropped";
  // A line that cannot be read does not stop the parse. It keeps its text and its fault in place
  // of an entry, for whoever reaches it later.
  EXPECT_FALSE(r.line(1).entry);
  EXPECT_EQ(r.line(1).text, "kex");
  EXPECT_NE(r.line(1).fault.find("'kex' is not an input"), std::string::npos);
  EXPECT_EQ(r.line(2).entry->key, (input::Keystroke{13, 0})) << "a line after a fault is still read";
  EXPECT_EQ(r.line(3).number, 5);
  ASSERT_TRUE(r.line(3).entry) << r.line(3).fault;
  EXPECT_EQ(r.line(3).entry->at, 12ns);
  EXPECT_EQ(parseRecording("leaper-recording 2 0.1.0\ndisplay mono\nend", "r.txt", "0.1.0").line(1).entry->kind,
            Entry::Kind::End);
}

TEST(RecordingFormat, AFileIsNoRecordingWithoutTheRightHeaderAndTheStartUpDisplay) {
  // These faults refuse the whole file at once, unlike an unreadable input line. The last case is
  // 4 characters over the limit: "key " and 65536 digits make 65540.
  const struct {
    std::string text;
    const char* fault;
  } cases[] = {
      {"", "r.txt: an empty file"},
      {"leaper-recording 2 9.9.9\ndisplay colour\n", "r.txt:1: recorded by leaper 9.9.9"},
      {"leaper-recording 2 0.1.0\n", "r.txt:2: the recording does not begin with the start-up display"},
      {"leaper-recording 2 0.1.0\nkey 13 0\n", "r.txt:2: the recording does not begin with the start-up display"},
      {"leaper-recording 2 0.1.0\ndisplay colour\nkey " + std::string(64 * 1024, '1') + "\n",
       "r.txt:3: the line is longer than 64 KiB"},
  };
  for (const auto& c : cases) {
    // Cut to 60 characters, because one case's text is longer than 64 KiB and would flood the
    // failure output.
    SCOPED_TRACE(c.text.substr(0, 60));
    expectFault([&] { parseRecording(c.text, "r.txt", "0.1.0"); }, c.fault);
  }
}

// A recording is read within the script's limits, from whatever file the command line names.
TEST(RecordingFormat, ALoadedRecordingIsRefusedBeyondSixteenMebibytes) {
  // This device never ends and holds no line end, so the load must stop at the size limit by
  // itself instead of waiting for the end of the file.
  expectFault([] { loadRecording("/dev/zero", "0.1.0"); }, "the recording /dev/zero is larger than 16 MiB");
  // A directory exists and has a valid path, so it needs a refusal that says what it is.
  expectFault([] { loadRecording("/", "0.1.0"); }, "cannot read the recording /: it is a directory");
}

}  // namespace
}  // namespace leaper::platform::record
