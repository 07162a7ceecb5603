// Virtual time. Computation takes no time; a wait moves the clock to its end at once, delivering the events that
// fall inside it at their own times; an event due exactly when the program arrives somewhere is delivered at the
// start of its next call into the platform.
#include "platform/headless/headless_platform.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/run/stop_signals.hpp"

namespace leaper::platform::headless {

using machine::ExitStatus;
using machine::Nanos;

HeadlessPlatform::HeadlessPlatform(machine::Devices& devices, HeadlessOptions options)
    : clockAtZero_(options.clockAtZero),
      display_(options.display),
      player_(std::move(options.script), devices, cut_),
      end_(cut_, devices.keys, *this) {}

void HeadlessPlatform::scheduleEvent(Nanos at, run::ScriptEvent event) { player_.schedule(at, std::move(event)); }

void HeadlessPlatform::scheduleKey(Nanos at, input::Key key) {
  run::ScriptEvent e;
  e.kind = run::ScriptEvent::Kind::Key;
  e.key = key;
  scheduleEvent(at, e);
}

void HeadlessPlatform::scheduleText(Nanos at, std::string_view characters) {
  if (characters.empty()) return;
  run::ScriptEvent e;
  e.kind = run::ScriptEvent::Kind::Characters;
  e.characters = characters;
  scheduleEvent(at, std::move(e));
}

void HeadlessPlatform::scheduleStick(Nanos at, int x, int y) {
  run::ScriptEvent e;
  e.kind = run::ScriptEvent::Kind::Stick;
  e.x = x;
  e.y = y;
  scheduleEvent(at, e);
}

bool HeadlessPlatform::deliverUpTo(Nanos until) {
  return player_.deliverUpTo(until, [this](Nanos at) { clock_ = std::max(clock_, at); });
}

void HeadlessPlatform::lookOutside() {
  if (!end_.ended() && !cut_.isCut() && run::stopSignalPending()) cut_.cut(ExitStatus::Cut, "stopped by a signal");
}

void HeadlessPlatform::pauseOutside(Nanos length) {
  if (run::takeStopSignal(length)) cut_.cut(ExitStatus::Cut, "stopped by a signal");
}

void HeadlessPlatform::sleepUntil(std::optional<Nanos> deadline) {
  if (deadline) {
    // Events due exactly at the deadline wait for the next call: the program reaches that instant without waiting.
    if (!deliverUpTo(*deadline - Nanos{1})) clock_ = std::max(clock_, *deadline);
    return;
  }
  // To the next keystroke: everything due up to its time, the keystroke and whatever else falls at that instant.
  if (const auto key = player_.nextKeystrokeAt()) {
    deliverUpTo(*key);
    return;
  }
  deliverUpTo(Nanos::max());
  cut_.cut(ExitStatus::Cut, "the script has no key left");
}

Nanos HeadlessPlatform::now() {
  end_.poll();
  return clock_;
}

machine::TimeOfDay HeadlessPlatform::timeOfDay() {
  end_.poll();
  using namespace std::chrono;
  const auto start = hours(clockAtZero_.hours) + minutes(clockAtZero_.minutes) + seconds(clockAtZero_.seconds) +
                     milliseconds(10 * clockAtZero_.hundredths);
  const auto sinceMidnight = duration_cast<milliseconds>(duration_cast<Nanos>(start) + clock_);
  return machine::TimeOfDay::afterMidnight(sinceMidnight.count() / 10);
}

machine::StickSample HeadlessPlatform::sampleStick() {
  end_.poll();
  return player_.stick();
}

void HeadlessPlatform::finish() {
  // finish is the program's last call into the platform: what is due at this instant still happens (a dump shows
  // the screen endProgram left), and a cut it brings is kept for the exit status. Nothing later is delivered.
  end_.finish();
  player_.stop();
}

}  // namespace leaper::platform::headless
