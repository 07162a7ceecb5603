// The recorder: every call passed on to the platform, every input written as a line.
#include "platform/record/recorder.hpp"

#include <cerrno>
#include <cstring>

#include "screen/program_end.hpp"

namespace leaper::platform::record {

Recorder::Recorder(screen::Host& inner, std::FILE* out, std::string_view programVersion)
    : inner_(inner), out_(out), display_(inner.startupDisplay()) {
  writeLine(headerLine(programVersion));
  Entry display{Entry::Kind::Display};
  display.display = display_;
  write(display);
}

template <class Call>
decltype(auto) Recorder::watched(Call&& call) {
  try {
    return call();
  } catch (const screen::Interruption&) {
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

screen::Nanos Recorder::now() {
  return watched([&] { return inner_.now(); });
}

void Recorder::waitUntil(screen::Nanos deadline) {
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

screen::TimeOfDay Recorder::timeOfDay() {
  Entry entry{Entry::Kind::Clock};
  entry.clock = watched([&] { return inner_.timeOfDay(); });
  write(entry);
  return entry.clock;
}

screen::StickSample Recorder::sampleStick() {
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

std::optional<screen::Keystroke> Recorder::take(screen::KeyQueue& queue) {
  Entry entry{Entry::Kind::Key};
  entry.key = queue.take();
  write(entry);
  return entry.key;
}

void Recorder::write(const Entry& entry) { writeLine(formatEntry(entry)); }

void Recorder::writeLine(const std::string& line) {
  if (!writeFault_.empty()) return;
  // Each line reaches the file at once: a run that is cut leaves every line it has recorded.
  if (std::fputs(line.c_str(), out_) == EOF || std::fputc('\n', out_) == EOF || std::fflush(out_) != 0)
    writeFault_ = std::strerror(errno);
}

}  // namespace leaper::platform::record
