// The playback: the recording's inputs, one line per request, checked against what the program asks for.
#include "platform/record/playback.hpp"

#include <algorithm>
#include <utility>

namespace leaper::platform::record {

using machine::ExitStatus;
using machine::Nanos;

Playback::Playback(machine::Host& inner, Recording recording)
    : inner_(inner), recording_(std::move(recording)), next_(1), display_(recording_.line(0).entry->display) {}

void checkPlaybackScript(const std::vector<run::ScriptEvent>& script) {
  for (const auto& event : script)
    if (event.kind != run::ScriptEvent::Kind::Vram && event.kind != run::ScriptEvent::Kind::Png &&
        event.kind != run::ScriptEvent::Kind::Text)
      throw run::ScriptError(event.line, "a playback takes its inputs from the recording: its script holds only dumps "
                                    "(vram, png, text)");
}

// Looks without consuming: the callers advance next_ themselves once the line has been accepted.
// The line is parsed afresh on each call.
std::optional<Recording::Line> Playback::nextLine() const {
  if (next_ >= recording_.size()) return std::nullopt;
  return recording_.line(next_);
}

std::optional<Nanos> Playback::pendingCut() const {
  const auto line = nextLine();
  // An unreadable line has no entry and so is never a cut; it is reported when the program next
  // asks for an input. Once the run has stopped no cut is pending, which lets the clock be read
  // while the program winds down.
  if (stopped_ || !line || !line->entry || line->entry->kind != Entry::Kind::Cut) return std::nullopt;
  return line->entry->at;
}

std::string Playback::at(const Recording::Line& line) const {
  return recording_.name + ":" + std::to_string(line.number) + ": ";
}

// The state is set before the throw, because fromPlatform tells by stopped_ whether an
// Interruption passing through it came from here, and expect throws ending_ again.
void Playback::stop(ExitStatus how, const std::string& message) {
  stopped_ = true;
  verdict_ = Verdict{how, message};
  ending_ = machine::Interruption{how, message};
  throw *ending_;
}

template <class Call>
decltype(auto) Playback::fromPlatform(Call&& call) {
  try {
    return call();
  } catch (const machine::Interruption& outside) {
    // Calls wrapped here may themselves reach stop, through cutHere or expect. Their Interruption
    // finds stopped_ already set and must not be taken for an end from outside, or finish would
    // skip its checks.
    if (!stopped_) {
      stopped_ = true;
      endedOutside_ = true;
      ending_ = outside;
    }
    throw;
  }
}

void Playback::cutHere() {
  // The callers have already seen that the next line exists and is a cut, so it is dereferenced
  // unchecked.
  const Recording::Line line = *nextLine();
  // The cut is consumed before stop throws. Left in place, finish would find it as a line after
  // the end and turn the verdict into BadInput.
  ++next_;
  stop(ExitStatus::Cut, at(line) + "the recorded run was cut short here");
}

Entry Playback::expect(Entry::Kind asked) {
  const std::string request(requestOf(asked));
  // Once the run is ended every further request is ended again, so that no read loop can spin.
  if (ending_) throw *ending_;
  const auto line = nextLine();
  if (!line) {
    const int last = static_cast<int>(recording_.size()) + 1;
    stop(ExitStatus::Cut, recording_.name + ": the recording ends after line " + std::to_string(last) +
                              "; the program asked for " + request + " next");
  }
  if (!line->entry)
    stop(ExitStatus::BadInput, at(*line) + "cannot read '" + std::string(line->text) + "': " + line->fault +
                                   "; the program asked for " + request);
  const Entry::Kind held = line->entry->kind;
  // Tested before the mismatch, since a cut may stand where any request was due: the verdict is
  // then Cut, not BadInput.
  if (held == Entry::Kind::Cut) cutHere();
  if (held != asked) {
    const std::string holds = held == Entry::Kind::End ? std::string("the recorded run ended here")
                                                       : "the recording holds " + std::string(requestOf(held)) +
                                                             " ('" + std::string(line->text) + "')";
    // next_ stays on the line that did not fit; finish leaves a BadInput verdict as it is, so this
    // message survives.
    stop(ExitStatus::BadInput, at(*line) + "the program asked for " + request + ", but " + holds);
  }
  ++next_;
  return *line->entry;
}

std::optional<Entry> Playback::expectFile(FileOp op, bool quiet) {
  // Unlike expect this does not throw again after the end, so files can still be closed and
  // removed while the program unwinds.
  if (stopped_) return std::nullopt;
  const std::string request = "a file call (" + std::string(wordOf(op)) + ")";
  const auto line = nextLine();
  // The recorded run was ended from outside while it waited in this call (for another program's lock).
  if (!quiet && line && line->entry && line->entry->kind == Entry::Kind::Cut) cutHere();
  // Stays empty only when the next line is the very call asked for. A recorded failure is a match
  // too: its outcome goes back to the caller.
  std::string fault;
  if (!line)
    fault = recording_.name + ": the recording ends after line " + std::to_string(recording_.size() + 1) +
            "; the program asked for " + request + " next";
  else if (!line->entry)
    fault = at(*line) + "cannot read '" + std::string(line->text) + "': " + line->fault + "; the program asked for " + request;
  else if (line->entry->kind != Entry::Kind::File || line->entry->op != op)
    fault = at(*line) + "the program asked for " + request + ", but the recording holds " +
            (line->entry->kind == Entry::Kind::End ? std::string("the end of the program")
             : line->entry->kind == Entry::Kind::File
                 ? "a file call (" + std::string(wordOf(line->entry->op)) + ")"
                 : std::string(requestOf(line->entry->kind))) +
            " ('" + std::string(line->text) + "')";
  if (fault.empty()) {
    ++next_;
    return line->entry;
  }
  // Running out of lines counts as a cut; a line that does not fit is bad input.
  const ExitStatus how = line ? ExitStatus::BadInput : ExitStatus::Cut;
  if (!quiet) stop(how, fault);
  // The same state as stop leaves, without the throw. The next call of expect then throws ending_.
  stopped_ = true;
  verdict_ = Verdict{how, fault};
  ending_ = machine::Interruption{how, fault};
  return std::nullopt;
}

int Playback::openMemoryFile(const std::string& path) {
  // These numbers are only keys into open_, not descriptors of the system. They count up and are
  // not reused, so a closed one cannot come to mean another file.
  const int fd = nextFd_++;
  open_[fd] = path;
  return fd;
}

FileOutcome Playback::openPath(const std::string& path, Access access, int& fd) {
  const FileOp op = access == Access::Read        ? FileOp::OpenRead
                    : access == Access::Overwrite ? FileOp::OpenOverwrite
                                                  : FileOp::Open;
  const auto entry = expectFile(op);
  if (entry && entry->outcome != kFileOk) return entry->outcome;
  fd = openMemoryFile(path);
  // Overwriting empties the file at once and counts as a save even if no write follows. Without an
  // entry the run has ended, and the stored bytes are left as they were.
  if (access == Access::Overwrite && entry) {
    contents_[path].clear();
    saved_.insert(path);
  }
  return kFileOk;
}

FileOutcome Playback::createBeside(const std::string& path, int& fd, std::string& temporary) {
  const auto entry = expectFile(FileOp::Create);
  if (entry && entry->outcome != kFileOk) return entry->outcome;
  // For "scores" the temporary is "scores.new". It is not in saved_; only renamePath makes its
  // bytes count as saved, under the new name.
  temporary = path + ".new";
  contents_[temporary].clear();
  fd = openMemoryFile(temporary);
  return kFileOk;
}

FileOutcome Playback::readBytes(int, std::span<std::uint8_t> into, std::size_t& got) {
  got = 0;
  const auto entry = expectFile(FileOp::Read);
  // Success with got at 0 looks like the end of the file, so a loop reading until nothing comes
  // stops after the run has ended.
  if (!entry) return kFileOk;
  if (entry->outcome != kFileOk) return entry->outcome;
  // Checked before the copy, which would otherwise run past the buffer: 100 recorded bytes do not
  // fit a request for 64, while 64 for a request of 100 are a plain short read. The entry is
  // already consumed, hence next_ - 1.
  if (entry->bytes.size() > into.size())
    stop(ExitStatus::BadInput, at(recording_.line(next_ - 1)) + "the recorded read gave " +
                                   std::to_string(entry->bytes.size()) + " bytes; the program asked for at most " +
                                   std::to_string(into.size()));
  std::copy(entry->bytes.begin(), entry->bytes.end(), into.begin());
  got = entry->bytes.size();
  return kFileOk;
}

FileOutcome Playback::writeBytes(int fd, std::span<const std::uint8_t> bytes) {
  const auto entry = expectFile(FileOp::Write);
  if (entry && entry->outcome != kFileOk) return entry->outcome;
  // Bytes are appended in call order. A descriptor that is not open stores nothing, yet the
  // recorded success is still returned.
  if (const auto file = open_.find(fd); file != open_.end() && entry) contents_[file->second].append(bytes.begin(), bytes.end());
  return kFileOk;
}

FileOutcome Playback::syncFile(int) {
  const auto entry = expectFile(FileOp::Sync);
  return entry ? entry->outcome : kFileOk;
}

FileOutcome Playback::closeFile(int fd) {
  // The descriptor goes whatever the outcome, as on Linux.
  open_.erase(fd);
  const auto entry = expectFile(FileOp::Close, true);
  return entry ? entry->outcome : kFileOk;
}

FileOutcome Playback::renamePath(const std::string& from, const std::string& to) {
  const auto entry = expectFile(FileOp::Rename);
  if (entry && entry->outcome != kFileOk) return entry->outcome;
  if (!entry) return kFileOk;
  contents_[to] = std::move(contents_[from]);
  contents_.erase(from);
  saved_.insert(to);
  return kFileOk;
}

FileOutcome Playback::removePath(const std::string& path) {
  const auto entry = expectFile(FileOp::Remove, true);
  if (entry && entry->outcome != kFileOk) return entry->outcome;
  if (entry) contents_.erase(path);
  return kFileOk;
}

FileOutcome Playback::lockFile(const std::string& path, int& fd) {
  const auto entry = expectFile(FileOp::Lock);
  if (entry && entry->outcome != kFileOk) return entry->outcome;
  fd = openMemoryFile(path);
  return kFileOk;
}

std::optional<std::string> Playback::savedFile(const std::string& path) const {
  if (saved_.count(path) == 0) return std::nullopt;
  const auto bytes = contents_.find(path);
  return bytes == contents_.end() ? std::string() : bytes->second;
}

Nanos Playback::now() {
  const Nanos t = fromPlatform([&] { return inner_.now(); });
  // With a cut at 500, a reading of 499 is returned and one of 500 ends the run.
  if (const auto cut = pendingCut(); cut && t >= *cut) cutHere();
  return t;
}

void Playback::waitUntil(Nanos deadline) {
  // After the end nothing waits any more: the program is only finishing.
  if (stopped_) return;
  fromPlatform([&] {
    // With a cut at 500 and the clock at 300, a deadline of 400 or 500 is waited out normally, and
    // one of 600 is shortened to 500 and ends the run. A clock already at the cut ends it whatever
    // the deadline.
    if (const auto cut = pendingCut(); cut && (deadline > *cut || inner_.now() >= *cut)) {
      // The recorded run was ended from outside during this wait: it ends at the same time here.
      inner_.waitUntil(std::min(deadline, *cut));
      // Polled before ending, so that what falls due by the cut is still delivered.
      inner_.poll();
      cutHere();
    }
    inner_.waitUntil(deadline);
  });
}

void Playback::waitForKey() {
  fromPlatform([&] {
    // A key wait has no deadline, so a cut next in the recording means the wait was never
    // completed: it lasts until the cut's time.
    if (const auto cut = pendingCut()) {
      inner_.waitUntil(*cut);
      inner_.poll();
      cutHere();
    }
    // The wait lasts as long as it did when recorded; what falls due at its end is delivered before the key is
    // read, as when the keystroke arrived.
    const Nanos end = expect(Entry::Kind::Wait).at;
    inner_.waitUntil(end);
    inner_.poll();
  });
}

void Playback::poll() {
  fromPlatform([&] {
    inner_.poll();
    if (const auto cut = pendingCut(); cut && inner_.now() >= *cut) cutHere();
  });
}

machine::TimeOfDay Playback::timeOfDay() { return expect(Entry::Kind::Clock).clock; }

machine::StickSample Playback::sampleStick() { return expect(Entry::Kind::Stick).stick; }

std::optional<input::Keystroke> Playback::take(input::KeyQueue&) {
  // The live queue is not read: its keys were not the recorded run's.
  return expect(Entry::Kind::Key).key;
}

void Playback::finish() {
  // A run ended from outside never reached the recording's end: what the recording holds after is not judged.
  if (endedOutside_) return inner_.finish();
  const auto line = nextLine();
  if (!stopped_) {
    // The program ended by itself: the recorded run must have ended here too (by itself, or cut at this instant).
    const bool ends = line && line->entry && (line->entry->kind == Entry::Kind::End || line->entry->kind == Entry::Kind::Cut);
    if (line && !ends) {
      const std::string holds = line->entry ? "the recording holds " + std::string(requestOf(line->entry->kind))
                                            : std::string("the recording goes on");
      verdict_ = Verdict{ExitStatus::BadInput, at(*line) + "the program ended here, but " + holds + " ('" + std::string(line->text) + "')"};
    }
    // Consumes the closing line, so that the check below sees only what comes after it.
    if (ends) ++next_;
  }
  // Whatever follows the recorded run's end is refused like any other line that does not fit.
  const bool mismatched = verdict_ && verdict_->how == ExitStatus::BadInput;
  // An earlier BadInput is kept, as the lines left over are only its consequence. A Cut verdict is
  // replaced when more lines follow the cut.
  if (const auto extra = nextLine(); extra && !mismatched)
    verdict_ = Verdict{ExitStatus::BadInput,
                       at(*extra) + "the recorded run has ended, but the recording goes on ('" + std::string(extra->text) + "')"};
  inner_.finish();
}

}  // namespace leaper::platform::record
