// The recording format: a header line with the format's version and the program's, then one line per input the
// services received, in order. Text, so that two recordings can be compared with diff:
//
//   leaper-recording 2 0.1.0      the header: format 2, made by leaper 0.1.0
//   display colour                the start-up display (colour, mono or mono-only)
//   clock 12:34:56.78             a reading of the time of day
//   key 107 0                     a read of the key queue: character and scan code (0 72 is cursor up) ...
//   key none                      ... or nothing waiting
//   wait 1250000000               a key wait ended: nanoseconds since the run started
//   stick 128 128 - -             a joystick sample: four axes 0-255, '-' for one that did not respond
//   file open ok                  a call of the file system and how it went: ok, or the kind of failure ...
//   file read ok 203235300d0a     ... and for a read, the bytes it gave in hexadecimal ('-' for none)
//   cut 98000000000               the run was ended from outside at this time (window closed, signal, close)
//   end                           the program ended by itself
//
// The file calls make the score file one of the recorded inputs: a playback reads the table from the recording,
// never from the folder. Format 1 had no file lines.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "machine/files/file_system.hpp"
#include "machine/host.hpp"
#include "machine/input/key_codes.hpp"

namespace leaper::platform::record {

inline constexpr int kFormatVersion = 2;

// The limits of a recording, those of a script: its size, and the length of one line.
inline constexpr std::size_t kMaxRecordingBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxRecordingLine = 64 * 1024;

// How a file call went, as the file system says it: success, or the kind of failure.
using FileOutcome = leaper::files::FileFailure;
inline constexpr FileOutcome kFileOk = leaper::files::FileFailure::None;

// The calls of the file system a recording holds.
enum class FileOp { Open, OpenRead, OpenOverwrite, Create, Read, Write, Sync, Close, Rename, Remove, Lock };

// One line after the header.
struct Entry {
  enum class Kind { Display, Clock, Key, Wait, Stick, File, Cut, End };
  explicit Entry(Kind k = Kind::End) : kind(k) {}
  Kind kind;
  machine::StartupDisplay display = machine::StartupDisplay::Colour;  // Display
  machine::TimeOfDay clock{};                                        // Clock
  std::optional<input::Keystroke> key;                             // Key
  machine::Nanos at{0};                                              // Wait, Cut
  machine::StickSample stick{};                                      // Stick
  FileOp op = FileOp::Open;                                         // File: the call,
  FileOutcome outcome = kFileOk;          // how it went,
  std::string bytes;                                                // and what a read gave
};

// A recording that cannot be read or does not fit this program.
class RecordingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string headerLine(std::string_view programVersion);
// Throws RecordingError saying what is wrong: not a recording, another format, another program version.
void checkHeader(std::string_view line, std::string_view programVersion);

std::string formatEntry(const Entry& entry);
// Throws RecordingError saying what is wrong with the line.
Entry parseEntry(std::string_view line);

// What the program asks for when it needs an entry of this kind: "a key read", "a joystick sample", ...
std::string_view requestOf(Entry::Kind kind);
// The word of a file call in a recording: "open", "read", ...
std::string_view wordOf(FileOp op);

// A recording read back: its text, and the lines after the header, each read into its entry (or what keeps it
// from being read) when it is asked for, so that a recording takes little more memory than its bytes.
class Recording {
 public:
  struct Line {
    int number = 0;  // in the file, the header being line 1
    std::string_view text;
    std::optional<Entry> entry;
    std::string fault;  // why it cannot be read, when entry is empty
  };
  std::string name;  // the file's name, for messages

  std::size_t size() const { return starts_.size(); }
  // The line after the header of that index, from 0.
  Line line(std::size_t index) const;

 private:
  friend Recording parseRecording(std::string text, std::string name, std::string_view programVersion);
  std::string text_;
  std::vector<std::size_t> starts_;  // where each line after the header starts in the text
};

// Reads a recording. The header and the start-up display after it must be right (else RecordingError); a later
// line that cannot be read is kept with its fault, so that a playback goes as far as the recording is sound. A
// last line without a line end reads as that line.
Recording parseRecording(std::string text, std::string name, std::string_view programVersion);
// Reads the file, within the limits; RecordingError when it cannot be read or is larger.
Recording loadRecording(const std::string& path, std::string_view programVersion);

}  // namespace leaper::platform::record
