// Tones: the tone rule (a new entry starts only when the previous one has ended), lengths in 1/32 clock-tick
// units, and stopping all sound.
#include <algorithm>
#include <cmath>

#include "machine/files/run_error.hpp"
#include "machine/machine.hpp"

namespace leaper::sound {
namespace {

// The start of the next entry in foreground mode: the end of the previous one when it is still sounding
// (after waiting for it, so the two meet without a gap), otherwise now.
Nanos foregroundStart(machine::Machine& m) {
  const Nanos now = m.host.now();
  const Nanos previousEnd = m.sound.timeline.lastEnd();
  if (previousEnd <= now) return now;
  m.host.waitUntil(previousEnd);
  return previousEnd;
}

// Background mode waits only while the queue is full, each time until its earliest entry ends.
Nanos backgroundStart(machine::Machine& m) {
  const ToneTimeline& timeline = m.sound.timeline;
  Nanos now = m.host.now();
  while (timeline.pendingAt(now) >= kBackgroundQueueSize) {
    m.host.waitUntil(timeline.firstEndAfter(now));
    now = m.host.now();
  }
  return std::max(now, timeline.lastEnd());
}

}  // namespace

void queueTone(machine::Machine& m, int frequency, int units) {
  const Nanos start = m.sound.music.background ? backgroundStart(m) : foregroundStart(m);
  m.sound.timeline.add(ToneTimeline::Entry{start, start + toneUnitsToNanos(units), frequency});
}

void playTone(machine::Machine& m, int frequency, double ticks) {
  // Negative (and not-a-number) lengths are outside the accepted range as well.
  if (frequency < 37 || !(ticks >= 0.0 && ticks < 65536.0)) throw files::RunError(files::ErrorCode::IllegalFunctionCall, files::RaisePlace::ToneOutOfRange);
  // Rounded like roundToInteger, halves away from zero, but without its signed 16-bit limit, which would refuse
  // every length from 1024 ticks (32768 units) up; the 16-bit count caps them instead.
  const double units = std::min(std::round(ticks * 32.0), static_cast<double>(kMaxToneUnits));
  if (units == 0.0) {
    m.sound.timeline.cutAt(m.host.now());
    return;
  }
  queueTone(m, frequency, static_cast<int>(units));
}

void stopSound(machine::Machine& m) {
  try {
    m.sound.timeline.cutAt(m.host.now());
  } catch (const machine::Interruption&) {
    // The program is ending already; an outside end arriving at this moment changes nothing, and the run's
    // end time bounds what is heard (and written).
  }
}

}  // namespace leaper::sound
