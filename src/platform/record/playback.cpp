// The playback: the recording's inputs, one line per request, checked against what the program asks for.
#include "platform/record/playback.hpp"

#include <algorithm>
#include <utility>

namespace leaper::platform::record {

using screen::ExitStatus;
using screen::Nanos;

Playback::Playback(screen::Host& inner, Recording recording)
    : inner_(inner), recording_(std::move(recording)), next_(1), display_(recording_.line(0).entry->display) {}

void checkPlaybackScript(const std::vector<ScriptEvent>& script) {
  for (const auto& event : script)
    if (event.kind != ScriptEvent::Kind::Vram && event.kind != ScriptEvent::Kind::Png &&
        event.kind != ScriptEvent::Kind::Text)
      throw ScriptError(event.line, "a playback takes its inputs from the recording: its script holds only dumps "
                                    "(vram, png, text)");
}

std::optional<Recording::Line> Playback::nextLine() const {
  if (next_ >= recording_.size()) return std::nullopt;
  return recording_.line(next_);
}

std::optional<Nanos> Playback::pendingCut() const {
  const auto line = nextLine();
  if (stopped_ || !line || !line->entry || line->entry->kind != Entry::Kind::Cut) return std::nullopt;
  return line->entry->at;
}

std::string Playback::at(const Recording::Line& line) const {
  return recording_.name + ":" + std::to_string(line.number) + ": ";
}

void Playback::stop(ExitStatus how, const std::string& message) {
  stopped_ = true;
  verdict_ = Verdict{how, message};
  throw screen::Interruption{how, message};
}

void Playback::cutHere() {
  const Recording::Line line = *nextLine();
  ++next_;
  stop(ExitStatus::Cut, at(line) + "the recorded run was cut short here");
}

Entry Playback::expect(Entry::Kind asked) {
  const std::string request(requestOf(asked));
  // Once the run is ended every further request is ended again, so that no read loop can spin.
  if (stopped_) throw screen::Interruption{verdict_->how, verdict_->message};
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
  if (held == Entry::Kind::Cut) cutHere();
  if (held != asked) {
    const std::string holds = held == Entry::Kind::End ? std::string("the recorded run ended here")
                                                       : "the recording holds " + std::string(requestOf(held)) +
                                                             " ('" + std::string(line->text) + "')";
    stop(ExitStatus::BadInput, at(*line) + "the program asked for " + request + ", but " + holds);
  }
  ++next_;
  return *line->entry;
}

Nanos Playback::now() {
  const Nanos t = inner_.now();
  if (const auto cut = pendingCut(); cut && t >= *cut) cutHere();
  return t;
}

void Playback::waitUntil(Nanos deadline) {
  // After the end nothing waits any more: the program is only finishing.
  if (stopped_) return;
  if (const auto cut = pendingCut(); cut && (deadline > *cut || inner_.now() >= *cut)) {
    // The recorded run was ended from outside during this wait: it ends at the same time here.
    inner_.waitUntil(std::min(deadline, *cut));
    inner_.poll();
    cutHere();
  }
  inner_.waitUntil(deadline);
}

void Playback::waitForKey() {
  if (const auto cut = pendingCut()) {
    inner_.waitUntil(*cut);
    inner_.poll();
    cutHere();
  }
  // The wait lasts as long as it did when recorded; what falls due at its end is delivered before the key is read,
  // as when the keystroke arrived.
  const Nanos end = expect(Entry::Kind::Wait).at;
  inner_.waitUntil(end);
  inner_.poll();
}

void Playback::poll() {
  inner_.poll();
  if (const auto cut = pendingCut(); cut && inner_.now() >= *cut) cutHere();
}

screen::TimeOfDay Playback::timeOfDay() { return expect(Entry::Kind::Clock).clock; }

screen::StickSample Playback::sampleStick() { return expect(Entry::Kind::Stick).stick; }

std::optional<screen::Keystroke> Playback::take(screen::KeyQueue&) {
  // The live queue is not read: its keys were not the recorded run's.
  return expect(Entry::Kind::Key).key;
}

void Playback::finish() {
  const auto line = nextLine();
  if (!stopped_) {
    // The program ended by itself: the recorded run must have ended here too (by itself, or cut at this instant).
    const bool ends = line && line->entry && (line->entry->kind == Entry::Kind::End || line->entry->kind == Entry::Kind::Cut);
    if (line && !ends) {
      const std::string holds = line->entry ? "the recording holds " + std::string(requestOf(line->entry->kind))
                                            : std::string("the recording goes on");
      verdict_ = Verdict{ExitStatus::BadInput, at(*line) + "the program ended here, but " + holds + " ('" + std::string(line->text) + "')"};
    }
    if (ends) ++next_;
  }
  // Whatever follows the recorded run's end is refused like any other line that does not fit.
  const bool mismatched = verdict_ && verdict_->how == ExitStatus::BadInput;
  if (const auto extra = nextLine(); extra && !mismatched)
    verdict_ = Verdict{ExitStatus::BadInput,
                       at(*extra) + "the recorded run has ended, but the recording goes on ('" + std::string(extra->text) + "')"};
  inner_.finish();
}

}  // namespace leaper::platform::record
