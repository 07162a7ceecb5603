// The recorder: every call passed on to the platform, every input written as a line.
#include "platform/record/recorder.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

#include "machine/program_end.hpp"

namespace leaper::platform::record {

Recorder::Recorder(machine::Host& inner, leaper::files::FileSystem& files, std::FILE* out, std::string_view programVersion)
    : inner_(inner), files_(files), out_(out), display_(inner.startupDisplay()) {
  writeLine(headerLine(programVersion));
  Entry display{Entry::Kind::Display};
  display.display = display_;
  write(display);
}

template <class Call>
decltype(auto) Recorder::watched(Call&& call) {
  try {
    return call();
  } catch (const machine::Interruption&) {
    if (!cutRecorded_) {
      cutRecorded_ = true;
      Entry cut{Entry::Kind::Cut};
      // After the cut the platform delivers nothing more, so reading its clock changes nothing.
      cut.at = inner_.now();
      write(cut);
    }
    throw;
  }
}

machine::Nanos Recorder::now() {
  return watched([&] { return inner_.now(); });
}

void Recorder::waitUntil(machine::Nanos deadline) {
  watched([&] { inner_.waitUntil(deadline); });
}

void Recorder::waitForKey() {
  watched([&] { inner_.waitForKey(); });
  Entry wait{Entry::Kind::Wait};
  // Everything due by the end of the wait has been delivered, so reading the clock delivers nothing.
  wait.at = watched([&] { return inner_.now(); });
  write(wait);
}

void Recorder::poll() {
  watched([&] { inner_.poll(); });
}

machine::TimeOfDay Recorder::timeOfDay() {
  Entry entry{Entry::Kind::Clock};
  entry.clock = watched([&] { return inner_.timeOfDay(); });
  write(entry);
  return entry.clock;
}

machine::StickSample Recorder::sampleStick() {
  Entry entry{Entry::Kind::Stick};
  entry.stick = watched([&] { return inner_.sampleStick(); });
  write(entry);
  return entry.stick;
}

void Recorder::finish() {
  inner_.finish();
  // A run ended from outside ends with its cut line; one that ended by itself says so.
  if (!cutRecorded_) write(Entry{Entry::Kind::End});
}

std::optional<input::Keystroke> Recorder::take(input::KeyQueue& queue) {
  Entry entry{Entry::Kind::Key};
  entry.key = queue.take();
  write(entry);
  return entry.key;
}

FileOutcome Recorder::file(FileOp op, FileOutcome outcome, std::string bytes) {
  Entry entry{Entry::Kind::File};
  entry.op = op;
  entry.outcome = outcome;
  entry.bytes = std::move(bytes);
  write(entry);
  return outcome;
}

FileOutcome Recorder::openPath(const std::string& path, Access access, int& fd) {
  const FileOp op = access == Access::Read        ? FileOp::OpenRead
                    : access == Access::Overwrite ? FileOp::OpenOverwrite
                                                  : FileOp::Open;
  return file(op, files_.openPath(path, access, fd));
}

FileOutcome Recorder::createBeside(const std::string& path, int& fd, std::string& temporary) {
  return file(FileOp::Create, files_.createBeside(path, fd, temporary));
}

FileOutcome Recorder::readBytes(int fd, std::span<std::uint8_t> into, std::size_t& got) {
  const FileOutcome outcome = files_.readBytes(fd, into, got);
  return file(FileOp::Read, outcome,
              outcome == kFileOk ? std::string(into.begin(), into.begin() + static_cast<std::ptrdiff_t>(got))
                                                   : std::string());
}

FileOutcome Recorder::writeBytes(int fd, std::span<const std::uint8_t> bytes) {
  return file(FileOp::Write, files_.writeBytes(fd, bytes));
}

FileOutcome Recorder::syncFile(int fd) { return file(FileOp::Sync, files_.syncFile(fd)); }

FileOutcome Recorder::closeFile(int fd) { return file(FileOp::Close, files_.closeFile(fd)); }

FileOutcome Recorder::renamePath(const std::string& from, const std::string& to) {
  return file(FileOp::Rename, files_.renamePath(from, to));
}

FileOutcome Recorder::removePath(const std::string& path) { return file(FileOp::Remove, files_.removePath(path)); }

// The one file call that may wait (for another program's lock), and so the one that an end from outside may leave.
FileOutcome Recorder::lockFile(const std::string& path, int& fd) {
  return file(FileOp::Lock, watched([&] { return files_.lockFile(path, fd); }));
}

void Recorder::write(const Entry& entry) { writeLine(formatEntry(entry)); }

void Recorder::writeLine(const std::string& line) {
  if (!writeFault_.empty()) return;
  // Each line reaches the file at once: a run that is cut leaves every line it has recorded.
  if (std::fputs(line.c_str(), out_) == EOF || std::fputc('\n', out_) == EOF || std::fflush(out_) != 0)
    writeFault_ = std::strerror(errno);
}

}  // namespace leaper::platform::record
