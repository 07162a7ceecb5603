// Scripted events delivered in their order, each at its own time.
#include "platform/run/script_player.hpp"

#include <algorithm>
#include <utility>

#include "platform/run/dumps.hpp"

namespace leaper::platform::run {

// Plays a time-ordered list through one cursor, `next_`: events before it are spent, those from it
// on are still to come. deliverUpTo() moves the cursor and hands each event to deliver(), whose
// result tells whether that event cut the run.
ScriptPlayer::ScriptPlayer(std::vector<ScriptEvent> events, machine::Devices& devices, CutState& cut,
                           StickSink stick)
    : events_(std::move(events)), devices_(devices), cut_(cut), stick_(std::move(stick)) {
  // Stable, so that events of the same time keep the order they were given in.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.at < b.at; });
}

void ScriptPlayer::schedule(machine::Nanos at, ScriptEvent event) {
  // Inserted after every event due at the same time or earlier, behind the ones already delivered.
  event.at = at;
  // With 10 and 20 delivered and 30, 40 left, a new 30 lands before 40, and a late 5 becomes the
  // next event.
  const auto pos = std::upper_bound(events_.begin() + static_cast<std::ptrdiff_t>(next_), events_.end(), at,
                                    [](machine::Nanos t, const ScriptEvent& e) { return t < e.at; });
  events_.insert(pos, std::move(event));
}

bool ScriptPlayer::deliverUpTo(machine::Nanos until, const std::function<void(machine::Nanos)>& reach) {
  while (delivering() && next_ < events_.size() && events_[next_].at <= until) {
    if (reach) reach(events_[next_].at);
    // The cursor moves on before delivery, so an event that cuts the run is spent too.
    if (deliver(events_[next_++])) return true;
  }
  return false;
}

std::optional<machine::Nanos> ScriptPlayer::nextAt() const {
  if (!delivering() || next_ >= events_.size()) return std::nullopt;
  return events_[next_].at;
}

std::optional<machine::Nanos> ScriptPlayer::nextKeystrokeAt() const {
  const auto key = std::find_if(events_.begin() + static_cast<std::ptrdiff_t>(next_), events_.end(),
                                [](const ScriptEvent& e) { return e.isKeystroke(); });
  if (key == events_.end()) return std::nullopt;
  return key->at;
}

bool ScriptPlayer::deliver(const ScriptEvent& event) {
  switch (event.kind) {
    case ScriptEvent::Kind::Key:
      devices_.keys.press(event.key);
      break;
    case ScriptEvent::Kind::Characters:
      // Characters from 128 up can be negative as `char`; the cast gives 128 to 255.
      for (const char c : event.characters) devices_.keys.type(static_cast<std::uint8_t>(c));
      break;
    case ScriptEvent::Kind::Stick:
      if (stick_)
        stick_(event.x, event.y);
      else
        kept_ = machine::StickSample{event.x, event.y, std::nullopt, std::nullopt};
      break;
    case ScriptEvent::Kind::Close:
      return cut_.cut(machine::ExitStatus::Cut, "closed by the script");
    case ScriptEvent::Kind::Vram:
    case ScriptEvent::Kind::Png:
    case ScriptEvent::Kind::Text: {
      video::Frame shot;
      devices_.display.copyTo(shot);
      try {
        writeDump(event, shot);
      } catch (const DumpError& e) {
        // A failed dump ends the run through the cut, with its own exit status, instead of
        // throwing out of the player.
        return cut_.cut(machine::ExitStatus::BadInput, e.what());
      }
      break;
    }
  }
  return false;
}

}  // namespace leaper::platform::run
