// Virtual time. Computation takes no time; a wait moves the clock to its end at once, delivering the events that
// fall inside it at their own times; an event due exactly when the program arrives somewhere is delivered at the
// start of its next call into the platform.
#include "platform/headless/headless_platform.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/stop_signals.hpp"

namespace leaper::platform::headless {

using screen::ExitStatus;
using screen::Nanos;

HeadlessPlatform::HeadlessPlatform(screen::Devices& devices, HeadlessOptions options)
    : devices_(devices),
      clockAtZero_(options.clockAtZero),
      display_(options.display),
      player_(std::move(options.script), devices, cut_,
              [this](int x, int y) { stick_ = screen::StickSample{x, y, std::nullopt, std::nullopt}; }) {}

void HeadlessPlatform::scheduleEvent(Nanos at, ScriptEvent event) { player_.schedule(at, std::move(event)); }

void HeadlessPlatform::scheduleKey(Nanos at, screen::Key key) {
  ScriptEvent e;
  e.kind = ScriptEvent::Kind::Key;
  e.key = key;
  scheduleEvent(at, e);
}

void HeadlessPlatform::scheduleText(Nanos at, std::string_view characters) {
  if (characters.empty()) return;
  ScriptEvent e;
  e.kind = ScriptEvent::Kind::Characters;
  e.characters = characters;
  scheduleEvent(at, std::move(e));
}

void HeadlessPlatform::scheduleStick(Nanos at, int x, int y) {
  ScriptEvent e;
  e.kind = ScriptEvent::Kind::Stick;
  e.x = x;
  e.y = y;
  scheduleEvent(at, e);
}

void HeadlessPlatform::cut(ExitStatus how, std::string reason) {
  cut_.cut(how, std::move(reason));
  cut_.raise();
}

void HeadlessPlatform::deliverUpTo(Nanos until) {
  if (ended_) return;
  if (player_.deliverUpTo(until, [this](Nanos at) { clock_ = std::max(clock_, at); })) cut_.raise();
}

// Only waits let time pass, so they are where a stop signal is looked for (a system call, kept off the calls
// that every tick makes many of).
void HeadlessPlatform::checkStopSignal() {
  if (!ended_ && !cut_.isCut() && stopSignalPending()) cut(ExitStatus::Cut, "stopped by a signal");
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
  if (cut_.isCut()) cut_.raise();
  if (ended_) return;
  while (devices_.keys.empty()) {
    const auto key = player_.nextKeystrokeAt();
    if (!key) {
      deliverUpTo(Nanos::max());
      cut(ExitStatus::Cut, "the script has no key left");
    }
    // Everything due up to the keystroke's time, the keystroke and whatever else falls at that same instant.
    deliverUpTo(*key);
  }
}

screen::TimeOfDay HeadlessPlatform::timeOfDay() {
  deliverDue();
  using namespace std::chrono;
  const auto start = hours(clockAtZero_.hours) + minutes(clockAtZero_.minutes) + seconds(clockAtZero_.seconds) +
                     milliseconds(10 * clockAtZero_.hundredths);
  const auto sinceMidnight = duration_cast<milliseconds>(duration_cast<Nanos>(start) + clock_);
  return screen::TimeOfDay::afterMidnight(sinceMidnight.count() / 10);
}

screen::StickSample HeadlessPlatform::sampleStick() {
  deliverDue();
  return stick_;
}

void HeadlessPlatform::finish() {
  // finish is the program's last call into the platform: what is due at this instant still happens (a dump shows
  // the screen endProgram left), and a cut it brings is kept for the exit status. Nothing later is delivered.
  try {
    deliverDue();
  } catch (const screen::Interruption&) {
  }
  ended_ = true;
  player_.stop();
}

}  // namespace leaper::platform::headless
