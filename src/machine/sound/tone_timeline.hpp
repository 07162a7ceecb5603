// The tone timeline: square-wave tones with exact start and end times, shared between the game thread and the
// sound output, and the band-limited synthesis that turns it into samples.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace leaper::sound {

using Nanos = std::chrono::nanoseconds;

// One 1/32 clock-tick unit is 2048 / 1193180 s.
inline constexpr double kToneUnitSeconds = 2048.0 / 1193180.0;
// The most units one entry holds (a 16-bit count).
inline constexpr int kMaxToneUnits = 65535;
// The most entries waiting or sounding in background mode.
inline constexpr std::size_t kBackgroundQueueSize = 32;

// The length of `units` 1/32-tick units, rounded to the nanosecond from the exact fraction.
Nanos toneUnitsToNanos(std::int64_t units);

// How far to either side of a tone's edges the synthesis smooths it at `sampleRate`.
Nanos synthesisReach(int sampleRate);

// The frequency the PC's timer gives for a requested one: 1193180 / floor(1193180 / f) Hz.
double timerFrequency(int frequency);

// The tone timeline, shared between the game thread (which adds and cuts entries) and the audio output
// (which renders it). Every member is safe to call from any thread.
class ToneTimeline {
 public:
  struct Entry {
    Nanos start;
    Nanos end;
    int frequency;  // 0 for silence
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  // Renders samples for the platform times start, start + 1/sampleRate, ... into out, values in -1 ... 1.
  void render(Nanos start, int sampleRate, std::span<float> out) const;

  // The end time of the last entry (or zero when there is none).
  Nanos lastEnd() const;

  // Appends an entry; it must not start before the last one ends. A tone that follows another without a gap
  // continues its phase.
  void add(Entry entry);
  // Silence from `at` on: entries that have not started are dropped, the one sounding ends at `at`.
  void cutAt(Nanos at);
  // How many entries have not ended at `at`, and the earliest end among them (`at` itself when there is none).
  std::size_t pendingAt(Nanos at) const;
  Nanos firstEndAfter(Nanos at) const;
  // The first tone (not a silence) that has not ended at `at`.
  std::optional<Entry> firstToneEndingAfter(Nanos at) const;
  // A copy of the history (the whole run's while it is kept).
  std::vector<Entry> entries() const;
  // A copy of the entries that have not ended at `at`: all that the tone rule can still see.
  std::vector<Entry> entriesEndingAfter(Nanos at) const;
  // A count of the changes made (adds and cuts): an output that renders ahead sees from it that what it rendered
  // may be out of date. Cheap, and safe from any thread.
  std::uint64_t revision() const { return revision_.load(std::memory_order_acquire); }
  // The span of time that the adds and cuts made since the last call have changed (nullopt when they changed
  // nothing): where an output that renders ahead must render again. An add changes its entry's span; a cut the
  // span from the cut to the end of what it took away. Kept for one reader, the output that renders ahead.
  struct Change {
    Nanos from;
    Nanos to;
  };
  std::optional<Change> takeChange() const;
  // Whether the whole history is kept (it is at first: the WAV file of a run needs it). Without it, entries that
  // ended long ago are let go, so a long run does not grow without bound.
  void keepHistory(bool keep);

  // An entry as the timeline keeps it, ready to render.
  struct Segment {
    Entry entry;
    double hertz;   // the timer's frequency, 0 for silence
    double phase0;  // in periods, where the square wave stands at the start
    friend bool operator==(const Segment&, const Segment&) = default;
  };
  // What a snapshot of the timeline holds: the entries that have not ended at its time, each tone's phase with
  // them. That is all the tone rule can still see, and all a rendering needs from synthesisReach after that
  // time on (the smoothing of an edge before it draws on entries that had ended: history).
  struct State {
    std::vector<Segment> segments;
    friend bool operator==(const State&, const State&) = default;
  };
  State snapshot(Nanos at) const;
  // Puts the saved entries in place of the whole timeline: the history of entries that had ended, which only a
  // WAV file reads, is not part of a snapshot. A change, like an add or a cut.
  void restore(const State& saved);

 private:
  std::size_t firstEndingAfter(Nanos at) const;
  void changed(Nanos from, Nanos to);  // under the lock

  // The lock and the change count serve the threads that share the timeline; whether the history is kept is
  // how its owner uses it. Neither is state of the run, so neither is in a snapshot.
  mutable std::mutex mutex_;
  std::vector<Segment> segments_;
  std::atomic<std::uint64_t> revision_{0};
  // What changed since the reader last took it (the reader's mark, not the timeline's contents).
  mutable std::optional<Change> change_;
  bool keepHistory_ = true;
};

}  // namespace leaper::sound
