// The tone timeline and its synthesis: a band-limited square wave (every step of it smoothed, so high notes do not
// alias), phase-continuous from one tone to the next, silent where the timeline is silent.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "machine/sound/tone_timeline.hpp"

namespace leaper::sound {
namespace {

constexpr std::int64_t kTimerHertz = 1193180;
constexpr std::int64_t kNanosPerUnit = 2048LL * 1000000000LL;  // per kTimerHertz
constexpr double kAmplitude = 0.5;
constexpr double kNanosPerSecond = 1e9;

// A band-limited unit step is the plain step plus a residual that dies out within kStepReach samples either side:
// the running integral of a Kaiser-windowed sinc, cut off at 0.43 of the sample rate, so harmonics from half the
// sample rate upwards are damped by about 70 dB instead of folding back into the audible range.
constexpr int kStepReach = 16;
constexpr int kTableSteps = 256;  // table points per sample
constexpr double kCutoff = 0.43;
constexpr double kKaiserBeta = 7.0;

double besselI0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

using StepTable = std::array<double, 2 * kStepReach * kTableSteps + 1>;

// The band-limited step itself, rising smoothly from 0 to 1 over the table.
StepTable makeStepTable() {
  constexpr std::size_t n = std::tuple_size_v<StepTable>;
  std::array<double, n> kernel{};
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) / kTableSteps - kStepReach;
    const double u = x / kStepReach;
    const double window = besselI0(kKaiserBeta * std::sqrt(std::max(0.0, 1.0 - u * u))) / besselI0(kKaiserBeta);
    const double a = 2.0 * std::numbers::pi * kCutoff * x;
    kernel[i] = (x == 0.0 ? 1.0 : std::sin(a) / a) * window;
  }
  StepTable table{};
  for (std::size_t i = 1; i < n; ++i) table[i] = table[i - 1] + 0.5 * (kernel[i - 1] + kernel[i]);
  const double total = table.back();
  for (auto& v : table) v /= total;
  return table;
}

// What the band-limited step adds to the plain one, x samples after the step.
double stepCorrection(double x) {
  static const StepTable table = makeStepTable();
  const double plain = x >= 0.0 ? 1.0 : 0.0;
  const double at = (x + kStepReach) * kTableSteps;
  if (at <= 0.0 || at >= static_cast<double>(table.size() - 1)) return 0.0;
  const auto i = static_cast<std::size_t>(at);
  const double f = at - static_cast<double>(i);
  return table[i] + (table[i + 1] - table[i]) * f - plain;
}

// The level of the half period with index k (even: high, odd: low).
double halfLevel(double k) { return (static_cast<std::int64_t>(k) & 1) == 0 ? kAmplitude : -kAmplitude; }

// One segment seen from a render: times in nanoseconds relative to the render's start.
struct View {
  double start;
  double end;
  double hertz;
  double phase0;

  double phaseAt(double t) const { return phase0 + (t - start) * hertz / kNanosPerSecond; }
  double timeOfPhase(double p) const { return start + (p - phase0) / hertz * kNanosPerSecond; }

  // The segment's band-limited value at t, dt the sample spacing; zero outside it (apart from the smoothing).
  double valueAt(double t, double dt) const {
    const double reach = kStepReach * dt;
    double v = 0.0;
    if (t >= start && t < end) v += halfLevel(std::floor(2.0 * phaseAt(t)));
    if (std::abs(t - start) < reach) v += halfLevel(std::floor(2.0 * phase0)) * stepCorrection((t - start) / dt);
    if (std::abs(t - end) < reach) v -= halfLevel(std::ceil(2.0 * phaseAt(end)) - 1.0) * stepCorrection((t - end) / dt);
    const double a = std::max(start, t - reach);
    const double b = std::min(end, t + reach);
    if (a < b) {
      const double last = std::ceil(2.0 * phaseAt(b)) - 1.0;
      for (double k = std::floor(2.0 * phaseAt(a)) + 1.0; k <= last; k += 1.0) {
        const double at = timeOfPhase(k / 2.0);
        if (at <= start || at >= end) continue;
        v += 2.0 * halfLevel(k) * stepCorrection((t - at) / dt);
      }
    }
    return v;
  }
};

}  // namespace

Nanos toneUnitsToNanos(std::int64_t units) {
  return Nanos{(units * kNanosPerUnit + kTimerHertz / 2) / kTimerHertz};
}

Nanos synthesisReach(int sampleRate) {
  return Nanos{(kStepReach * 1'000'000'000LL + sampleRate - 1) / sampleRate};
}

double timerFrequency(int frequency) {
  if (frequency <= 0) return 0.0;
  const std::int64_t divisor = std::max<std::int64_t>(1, kTimerHertz / frequency);
  return static_cast<double>(kTimerHertz) / static_cast<double>(divisor);
}

// Without the whole history, old entries are let go in batches once there are this many.
constexpr std::size_t kPruneAbove = 4096;

std::size_t ToneTimeline::firstEndingAfter(Nanos at) const {
  auto it = std::upper_bound(segments_.begin(), segments_.end(), at,
                             [](Nanos t, const Segment& s) { return t < s.entry.end; });
  return static_cast<std::size_t>(it - segments_.begin());
}

void ToneTimeline::add(Entry entry) {
  const double hertz = timerFrequency(entry.frequency);
  double phase0 = 0.0;
  std::lock_guard lock(mutex_);
  if (!segments_.empty()) {
    const Segment& last = segments_.back();
    if (last.entry.end == entry.start && last.hertz > 0.0 && hertz > 0.0) {
      const double length = static_cast<double>((last.entry.end - last.entry.start).count());
      const double phase = last.phase0 + length * last.hertz / kNanosPerSecond;
      phase0 = phase - std::floor(phase);
    }
  }
  if (!keepHistory_ && segments_.size() >= kPruneAbove) {
    // The audio output renders a few milliseconds behind the clock; a minute back nothing is needed any more.
    const Nanos before = entry.start - std::chrono::minutes(1);
    const auto ended = std::find_if(segments_.begin(), segments_.end(),
                                    [before](const Segment& s) { return s.entry.end > before; });
    segments_.erase(segments_.begin(), ended);
  }
  segments_.push_back(Segment{entry, hertz, phase0});
  changed(entry.start, entry.end);
  revision_.fetch_add(1, std::memory_order_release);
}

void ToneTimeline::changed(Nanos from, Nanos to) {
  if (!change_) {
    change_ = Change{from, to};
    return;
  }
  change_->from = std::min(change_->from, from);
  change_->to = std::max(change_->to, to);
}

std::optional<ToneTimeline::Change> ToneTimeline::takeChange() const {
  std::lock_guard lock(mutex_);
  return std::exchange(change_, std::nullopt);
}

void ToneTimeline::keepHistory(bool keep) {
  std::lock_guard lock(mutex_);
  keepHistory_ = keep;
}

void ToneTimeline::cutAt(Nanos at) {
  std::lock_guard lock(mutex_);
  if (!segments_.empty() && segments_.back().entry.end > at) changed(at, segments_.back().entry.end);
  while (!segments_.empty() && segments_.back().entry.start >= at) segments_.pop_back();
  if (!segments_.empty() && segments_.back().entry.end > at) segments_.back().entry.end = at;
  revision_.fetch_add(1, std::memory_order_release);
}

Nanos ToneTimeline::lastEnd() const {
  std::lock_guard lock(mutex_);
  return segments_.empty() ? Nanos{0} : segments_.back().entry.end;
}

std::size_t ToneTimeline::pendingAt(Nanos at) const {
  std::lock_guard lock(mutex_);
  return segments_.size() - firstEndingAfter(at);
}

Nanos ToneTimeline::firstEndAfter(Nanos at) const {
  std::lock_guard lock(mutex_);
  const std::size_t i = firstEndingAfter(at);
  return i < segments_.size() ? segments_[i].entry.end : at;
}

std::optional<ToneTimeline::Entry> ToneTimeline::firstToneEndingAfter(Nanos at) const {
  std::lock_guard lock(mutex_);
  for (std::size_t i = firstEndingAfter(at); i < segments_.size(); ++i)
    if (segments_[i].hertz > 0.0) return segments_[i].entry;
  return std::nullopt;
}

std::vector<ToneTimeline::Entry> ToneTimeline::entries() const {
  std::lock_guard lock(mutex_);
  std::vector<Entry> copy;
  copy.reserve(segments_.size());
  for (const auto& s : segments_) copy.push_back(s.entry);
  return copy;
}

std::vector<ToneTimeline::Entry> ToneTimeline::entriesEndingAfter(Nanos at) const {
  std::lock_guard lock(mutex_);
  std::vector<Entry> copy;
  for (std::size_t i = firstEndingAfter(at); i < segments_.size(); ++i) copy.push_back(segments_[i].entry);
  return copy;
}

ToneTimeline::State ToneTimeline::snapshot(Nanos at) const {
  std::lock_guard lock(mutex_);
  const auto first = segments_.begin() + static_cast<std::ptrdiff_t>(firstEndingAfter(at));
  return State{{first, segments_.end()}};
}

void ToneTimeline::restore(const State& saved) {
  std::lock_guard lock(mutex_);
  segments_ = saved.segments;
  revision_.fetch_add(1, std::memory_order_release);
}

void ToneTimeline::render(Nanos start, int sampleRate, std::span<float> out) const {
  std::fill(out.begin(), out.end(), 0.0F);
  if (sampleRate <= 0 || out.empty()) return;
  const double dt = kNanosPerSecond / sampleRate;
  const double nyquist = sampleRate / 2.0;
  const auto relative = [start](Nanos t) { return static_cast<double>((t - start).count()); };

  std::lock_guard lock(mutex_);
  // Segments that end before the first sample's smoothing window cannot contribute.
  const double reach = kStepReach * dt;
  std::size_t first = firstEndingAfter(start - Nanos{static_cast<std::int64_t>(reach) + 1});
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) * dt;
    while (first < segments_.size() && relative(segments_[first].entry.end) <= t - reach) ++first;
    double v = 0.0;
    for (std::size_t k = first; k < segments_.size(); ++k) {
      const Segment& s = segments_[k];
      const View view{relative(s.entry.start), relative(s.entry.end), s.hertz, s.phase0};
      if (view.start >= t + reach) break;
      // Silence, and tones above what the sample rate can carry, contribute nothing.
      if (s.hertz <= 0.0 || s.hertz >= nyquist) continue;
      v += view.valueAt(t, dt);
    }
    out[i] = static_cast<float>(v);
  }
}

}  // namespace leaper::sound
