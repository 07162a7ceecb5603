// Virtual time. Computation takes no time; a wait moves the clock to its end at once, delivering the events that
// fall inside it at their own times; an event due exactly when the program arrives somewhere is delivered at the
// start of its next call into the platform.
#include "platform/headless/headless_platform.hpp"

#include <signal.h>

#include <algorithm>
#include <chrono>

#include "platform/dumps.hpp"
#include "screen/keyboard.hpp"
#include "screen/run_error.hpp"
#include "screen/video_memory.hpp"

namespace leaper::platform {
namespace {

using screen::RunCut;
using screen::RunEnd;

bool stopSignalPending() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1;
}

}  // namespace

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options)
    : clockAtZero_(options.clockAtZero), equipment_(options.display) {
  for (auto& event : options.script) {
    const Nanos at = event.at;
    pending_.push_back(Pending{at, std::move(event)});
  }
  std::stable_sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) { return a.at < b.at; });
}

void HeadlessPlatform::scheduleEvent(Nanos at, ScriptEvent event) {
  // Insert after every event due at the same time or earlier, keeping the ones already delivered in front.
  auto pos = std::upper_bound(pending_.begin() + static_cast<std::ptrdiff_t>(next_), pending_.end(), at,
                              [](Nanos t, const Pending& p) { return t < p.at; });
  pending_.insert(pos, Pending{at, std::move(event)});
}

void HeadlessPlatform::scheduleKey(Nanos at, screen::Key key) {
  ScriptEvent e;
  e.kind = ScriptEvent::Kind::Key;
  e.key = key;
  scheduleEvent(at, e);
}

void HeadlessPlatform::scheduleText(Nanos at, std::string_view characters) {
  for (char c : characters) {
    ScriptEvent e;
    e.kind = ScriptEvent::Kind::Character;
    e.character = static_cast<std::uint8_t>(c);
    scheduleEvent(at, e);
  }
}

void HeadlessPlatform::scheduleStick(Nanos at, int x, int y) {
  ScriptEvent e;
  e.kind = ScriptEvent::Kind::Stick;
  e.x = x;
  e.y = y;
  scheduleEvent(at, e);
}

void HeadlessPlatform::connect(const Devices& devices) { devices_.emplace(devices); }

void HeadlessPlatform::deliver(const ScriptEvent& event) {
  switch (event.kind) {
    case ScriptEvent::Kind::Key:
      if (devices_) devices_->keys.press(event.key);
      break;
    case ScriptEvent::Kind::Character:
      if (devices_) devices_->keys.type(event.character);
      break;
    case ScriptEvent::Kind::Stick:
      stick_ = StickSample{event.x, event.y, std::nullopt, std::nullopt};
      break;
    case ScriptEvent::Kind::Close:
      cut(RunEnd::Cut, "closed by the script");
    case ScriptEvent::Kind::Vram:
    case ScriptEvent::Kind::Png:
    case ScriptEvent::Kind::Text: {
      if (!devices_) break;
      try {
        writeDump(event, devices_->display.state());
      } catch (const DumpError& e) {
        cut(RunEnd::BadInput, e.what());
      }
      break;
    }
  }
}

void HeadlessPlatform::cut(RunEnd how, std::string reason) {
  cut_ = how;
  cutReason_ = std::move(reason);
  throw RunCut{how, cutReason_};
}

bool HeadlessPlatform::delivering() const { return !ended_ && !cut_; }

void HeadlessPlatform::deliverUpTo(Nanos until) {
  while (delivering() && next_ < pending_.size() && pending_[next_].at <= until) {
    clock_ = std::max(clock_, pending_[next_].at);
    deliver(pending_[next_++].event);
  }
}

void HeadlessPlatform::deliverDue() { deliverUpTo(clock_); }

// Only waits let time pass, so they are where a stop signal is looked for (a system call, kept off the calls
// that every tick makes many of).
void HeadlessPlatform::checkStopSignal() {
  if (delivering() && stopSignalPending()) cut(RunEnd::Cut, "stopped by a signal");
}

Nanos HeadlessPlatform::now() {
  deliverDue();
  return clock_;
}

void HeadlessPlatform::poll() { deliverDue(); }

void HeadlessPlatform::waitUntil(Nanos deadline) {
  checkStopSignal();
  deliverDue();
  // Events due exactly at the deadline wait for the next call: the program reaches that instant without waiting.
  if (deadline > clock_) deliverUpTo(deadline - Nanos{1});
  clock_ = std::max(clock_, deadline);
}

void HeadlessPlatform::waitForKey() {
  checkStopSignal();
  deliverDue();
  // A key read after the run was cut does not wait: it is cut again, so that no read loop can spin.
  if (cut_) throw RunCut{*cut_, cutReason_};
  if (ended_ || !devices_) return;
  while (devices_->keys.empty()) {
    const auto key = std::find_if(pending_.begin() + static_cast<std::ptrdiff_t>(next_), pending_.end(),
                                  [](const Pending& p) { return p.event.isKeystroke(); });
    if (key == pending_.end()) {
      deliverUpTo(Nanos::max());
      cut(RunEnd::Cut, "the script has no key left");
    }
    // Everything due up to the keystroke's time, the keystroke and whatever else falls at that same instant.
    deliverUpTo(key->at);
  }
}

TimeOfDay HeadlessPlatform::timeOfDay() {
  deliverDue();
  using namespace std::chrono;
  const auto start = hours(clockAtZero_.hours) + minutes(clockAtZero_.minutes) + seconds(clockAtZero_.seconds) +
                     milliseconds(10 * clockAtZero_.hundredths);
  const auto dayLength = duration_cast<Nanos>(hours(24));
  const auto t = (duration_cast<Nanos>(start) + clock_) % dayLength;
  const auto totalHundredths = duration_cast<milliseconds>(t).count() / 10;
  return TimeOfDay{static_cast<int>(totalHundredths / 360000), static_cast<int>(totalHundredths / 6000 % 60),
                   static_cast<int>(totalHundredths / 100 % 60), static_cast<int>(totalHundredths % 100)};
}

StickSample HeadlessPlatform::sampleStick() {
  deliverDue();
  return stick_;
}

std::uint8_t HeadlessPlatform::equipmentByte() { return equipment_.byte(); }
void HeadlessPlatform::setEquipmentByte(std::uint8_t value) { equipment_.setByte(value); }
std::uint8_t HeadlessPlatform::colourStatusPort() { return equipment_.statusPort(); }

void HeadlessPlatform::endRun() {
  // endRun is the program's last call into the platform: what is due at this instant still happens (a dump shows
  // the screen endProgram left), and a cut it brings is kept for the exit status. Nothing later is delivered.
  try {
    deliverDue();
  } catch (const RunCut&) {
  }
  ended_ = true;
}

std::optional<RunEnd> HeadlessPlatform::cutBy() const { return cut_; }

const std::string& HeadlessPlatform::cutReason() const { return cutReason_; }

}  // namespace leaper::platform
