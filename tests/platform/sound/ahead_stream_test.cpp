// The stream written ahead against a simulated sound server, which plays the frames written to it at its own clock
// and takes new samples for any frame it has not played yet, and a game that adds its tones at its own moments.
// What the server plays is taken apart into the square waves' edges: every tone is heard whole, at exactly its
// pitch (no frame dropped or repeated inside it), its edges a fixed latency after the game's times, and nothing is
// heard where no tone is.
#include "platform/sound/ahead_stream.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace leaper::platform::sound {
namespace {

using Nanos = std::chrono::nanoseconds;
using namespace std::chrono_literals;

constexpr int kRate = 44100;
constexpr Nanos kLatency = 6ms;
constexpr Nanos kAhead = 300ms;
constexpr Nanos kRefillBelow = 150ms;
constexpr Nanos kRewritable = 2ms;
constexpr Nanos kStep = 100us;

// The server: frame n is heard at firstHeard + n / rate, on a clock `ppm` millionths slower than the platform's.
struct FakeServer {
  Nanos firstHeard;
  double ppm;
  std::vector<float> buffer;
  std::vector<float> heard;

  double framePeriod() const { return 1e9 / kRate * (1.0 + ppm * 1e-6); }
  // The frame being heard at `now` (nullopt before the first).
  std::optional<std::int64_t> playing(Nanos now) const {
    if (now < firstHeard) return std::nullopt;
    return static_cast<std::int64_t>(static_cast<double>((now - firstHeard).count()) / framePeriod());
  }
  // Frames before `skipFrom` were heard before the server skipped ahead by `skipped`.
  double skipFrom = 1e18;
  Nanos skipped{0};
  double heardAt(double frame) const {
    const Nanos first = frame < skipFrom ? firstHeard + skipped : firstHeard;
    return static_cast<double>(first.count()) + frame * framePeriod();
  }
  // Every frame heard by `now` is played as it stands.
  void advance(Nanos now) {
    const auto frame = playing(now);
    if (!frame) return;
    while (static_cast<std::int64_t>(heard.size()) <= *frame) {
      const auto n = heard.size();
      heard.push_back(n < buffer.size() ? buffer[n] : 0.0F);
    }
  }
  void write(const AheadStream::Write& w) {
    const auto end = static_cast<std::size_t>(w.frame) + w.samples.size();
    if (buffer.size() < end) buffer.resize(end, 0.0F);
    for (std::size_t i = 0; i < w.samples.size(); ++i) {
      const auto frame = static_cast<std::size_t>(w.frame) + i;
      if (frame >= heard.size()) buffer[frame] = w.samples[i];
    }
  }
};

struct GameTone {
  Nanos start;
  Nanos length;
  int frequency;
};

// A game in play: a click (3 units) every 100 ms, and now and then a longer tone a moment after it. Every tone
// ends in the middle of a half period, so that its last edge is plainly inside it.
// Dense: a longer tone after every click, so that half the time something sounds.
std::vector<GameTone> gameTones(Nanos until, unsigned seed, bool dense) {
  std::mt19937 random(seed);
  const auto halfPeriods = [](double length, int frequency) {
    const double half = 1e9 / leaper::sound::timerFrequency(frequency) / 2.0;
    return Nanos{static_cast<std::int64_t>((std::floor(length / half) + 0.5) * half)};
  };
  std::vector<GameTone> tones;
  for (Nanos t = 300ms; t < until; t += 100ms) {
    const Nanos click = t + Nanos{static_cast<std::int64_t>(random() % 3000) * 1000};
    tones.push_back({click, halfPeriods(static_cast<double>(leaper::sound::toneUnitsToNanos(3).count()), 1000), 1000});
    if (dense || random() % 4 == 0) {
      const int frequency = 300 + static_cast<int>(random() % 1500);
      const double length = static_cast<double>(dense ? 40 + random() % 10 : 10 + random() % 20) * 1e6;
      tones.push_back({t + (dense ? 20ms : 40ms) + Nanos{static_cast<std::int64_t>(random() % 20000) * 1000},
                       halfPeriods(length, frequency), frequency});
    }
  }
  return tones;
}

struct Scenario {
  std::string name;
  Nanos openDelay;          // from the first tone to the stream's start
  Nanos startDelay;         // from the start to the server's first frame heard
  Nanos expectedDelay;      // what the stream is told to expect
  double ppm;               // the server's clock against the platform's
  Nanos noticeDelay;        // from a tone's start to the stream's next plan
  Nanos stallAt;            // no plan at all for 300 ms from here (zero: none)
  Nanos firstToneLateness;  // the tone that opened the stream: heard at most this much later than the latency
  bool dense = false;
  Nanos skipAt{0};  // the server jumps a tenth of a second ahead here (zero: never)
};

// The edges of the square waves heard: times (platform nanoseconds) where the sound crosses zero.
std::vector<double> edgesHeard(const FakeServer& server) {
  std::vector<double> edges;
  int sign = 0;
  int quiet = 0;
  const auto& heard = server.heard;
  for (std::size_t n = 1; n < heard.size(); ++n) {
    const float v = heard[n];
    // A millisecond of silence ends a tone: the next one starts afresh, whichever side it starts on.
    quiet = std::abs(v) < 0.05F ? quiet + 1 : 0;
    if (quiet > kRate / 1000) sign = 0;
    const int side = v > 0.2F ? 1 : v < -0.2F ? -1 : 0;
    if (side == 0 || side == sign) continue;
    if (sign != 0) {
      // The last crossing of zero before this sample.
      std::size_t j = n;
      while (j > 1 && (heard[j - 1] > 0.0F) == (heard[j] > 0.0F)) --j;
      const double a = heard[j - 1];
      const double b = heard[j];
      edges.push_back(server.heardAt(static_cast<double>(j - 1) + a / (a - b)));
    }
    sign = side;
  }
  return edges;
}

class AheadStreamHeard : public ::testing::TestWithParam<Scenario> {};

TEST_P(AheadStreamHeard, EveryToneWholeAtItsPitchAFixedLatencyAfterTheGame) {
  const Scenario& s = GetParam();
  const Nanos until = 20s;
  const std::vector<GameTone> tones = gameTones(until, 7, s.dense);
  leaper::sound::ToneTimeline timeline;
  AheadStream stream(timeline, kRate, kLatency, kAhead, kRefillBelow, kRewritable);
  FakeServer server{tones.front().start + s.openDelay + s.startDelay, s.ppm, {}, {}};

  std::size_t next = 0;
  bool started = false;
  bool toPlan = false;
  Nanos planAt{0};
  Nanos refillAt{0};
  bool skipped = false;
  for (Nanos now{0}; now < until + 500ms; now += kStep) {
    if (s.skipAt > Nanos{0} && !skipped && now >= s.skipAt) {
      // What the server would have played next is never heard; the frames after it are heard sooner.
      server.advance(now);
      const std::size_t played = server.heard.size();
      server.firstHeard -= 100ms;
      server.skipped = 100ms;
      server.skipFrom = static_cast<double>(played);
      server.advance(now);
      std::fill(server.heard.begin() + static_cast<std::ptrdiff_t>(played), server.heard.end(), 0.0F);
      skipped = true;
    }
    server.advance(now);
    while (next < tones.size() && tones[next].start <= now) {
      const GameTone& t = tones[next++];
      timeline.add({t.start, t.start + t.length, t.frequency});
      if (!toPlan) {
        toPlan = true;
        planAt = now + s.noticeDelay;
      }
    }
    if (!started) {
      if (next == 0 || now < tones.front().start + s.openDelay) continue;
      stream.start(now, s.expectedDelay, now - 50ms);
      started = true;
      toPlan = true;
      planAt = now;
    }
    const bool stalled = s.stallAt > Nanos{0} && now >= s.stallAt && now < s.stallAt + 300ms;
    if (stalled || !((toPlan && now >= planAt) || now >= refillAt)) continue;
    // The server says what it plays a millisecond after its first frame is heard.
    const auto playing = now >= server.firstHeard + 1ms ? server.playing(now) : std::nullopt;
    if (const auto w = stream.plan(now, playing)) server.write(*w);
    toPlan = false;
    refillAt = now + stream.refillDueIn(playing.value_or(0));
  }

  // Each tone's edges: s + k / (2 f) heard at that plus the latency.
  // What a stall lets fall is not looked at: the tones that start around it, and what is heard then.
  const auto nearStall = [&](Nanos at) {
    if (s.skipAt > Nanos{0} && at >= s.skipAt - 150ms && at < s.skipAt + kAhead + 200ms) return true;
    return s.stallAt > Nanos{0} && at >= s.stallAt - 50ms && at < s.stallAt + 300ms + kAhead;
  };
  std::vector<double> edges = edgesHeard(server);
  if (s.skipAt > Nanos{0}) {
    // Around the skip tones come early or are cut short, but none is heard twice: no more edges than the tones
    // there have.
    const auto around = [&](double at) {
      return at >= static_cast<double>((s.skipAt - 250ms).count()) &&
             at < static_cast<double>((s.skipAt + kAhead + 300ms).count());
    };
    std::size_t most = 0;
    for (const GameTone& t : tones)
      if (around(static_cast<double>(t.start.count())))
        most += static_cast<std::size_t>(static_cast<double>(t.length.count()) * 2.0 *
                                         leaper::sound::timerFrequency(t.frequency) / 1e9);
    EXPECT_LE(std::count_if(edges.begin(), edges.end(), around), static_cast<std::ptrdiff_t>(most));
  }
  std::erase_if(edges, [&](double at) {
    if (nearStall(Nanos{static_cast<std::int64_t>(at)})) return true;
    return std::any_of(tones.begin(), tones.end(), [&](const GameTone& t) {
      return nearStall(t.start) && at >= static_cast<double>(t.start.count()) &&
             at < static_cast<double>((t.start + t.length + kLatency + 5ms).count());
    });
  });
  std::size_t expectedEdges = 0;
  for (std::size_t i = 0; i < tones.size(); ++i) {
    const GameTone& t = tones[i];
    if (nearStall(t.start)) continue;
    const double hertz = leaper::sound::timerFrequency(t.frequency);
    const double halfPeriod = 1e9 / hertz / 2.0;
    const auto count = static_cast<int>(std::floor(static_cast<double>(t.length.count()) / halfPeriod - 1e-9));
    // The tone that opened the stream may come early (never before the game's moment) or late, as the server starts.
    const double from = static_cast<double>((t.start + (i == 0 ? Nanos{0} : kLatency - 2ms)).count());
    const double to = static_cast<double>((t.start + t.length + kLatency + 3ms).count()) +
                      (i == 0 ? static_cast<double>(s.firstToneLateness.count()) : 0.0);
    std::vector<double> mine;
    for (double e : edges)
      if (e >= from && e < to) mine.push_back(e);
    ASSERT_EQ(static_cast<int>(mine.size()), count) << "tone " << i << " at " << t.start.count() / 1000000 << " ms";
    double earliest = 1e18;
    double latest = -1e18;
    for (int k = 1; k <= count; ++k) {
      const double expected = static_cast<double>((t.start + kLatency).count()) + k * halfPeriod;
      const double late = mine[static_cast<std::size_t>(k - 1)] - expected;
      earliest = std::min(earliest, late);
      latest = std::max(latest, late);
    }
    // Within one tone the edges keep their spacing to a small part of a frame (a frame is 22.7 us), apart from
    // the server's own clock.
    EXPECT_LT(latest - earliest, 15e3 + std::abs(s.ppm) * 1e-6 * static_cast<double>(t.length.count()))
        << "tone " << i;
    const double allowed = i == 0 ? static_cast<double>(s.firstToneLateness.count()) + 1e5 : 2.5e6;
    EXPECT_LT(latest, allowed) << "tone " << i << " at " << t.start.count() / 1000000 << " ms";
    EXPECT_GT(earliest, i == 0 ? -static_cast<double>(kLatency.count()) : -2.5e6) << "tone " << i << " at " << t.start.count() / 1000000 << " ms";
    expectedEdges += static_cast<std::size_t>(count);
  }
  EXPECT_EQ(edges.size(), expectedEdges) << "sound heard where no tone is";
  if (s.ppm != 0.0) {
    EXPECT_GT(stream.counts().jumps, 1) << "the clocks' drift was never made up";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, AheadStreamHeard,
    ::testing::Values(
        Scenario{"AsExpected", 2ms, 1ms, 1ms, 0.0, 300us, Nanos{0}, Nanos{0}},
        // The first tone waits for the stream and is heard late but whole; the stream then jumps to its place.
        Scenario{"SlowOpen", 12ms, 1ms, 1ms, 0.0, 300us, Nanos{0}, 9ms},
        Scenario{"ServerStartsLate", 2ms, 6ms, 1ms, 0.0, 300us, Nanos{0}, 5ms},
        Scenario{"ServerStartsEarly", 2ms, 0ms, 3ms, 0.0, 300us, Nanos{0}, Nanos{0}},
        Scenario{"ClockFast", 2ms, 1ms, 1ms, -300.0, 300us, Nanos{0}, Nanos{0}},
        Scenario{"ClockSlow", 2ms, 1ms, 1ms, 300.0, 300us, Nanos{0}, Nanos{0}},
        Scenario{"ClockFarOffUnderDenseTones", 2ms, 1ms, 1ms, 1500.0, 300us, Nanos{0}, Nanos{0}, true},
        Scenario{"SlowNotice", 2ms, 1ms, 1ms, 0.0, 3ms, Nanos{0}, Nanos{0}},
        // A stall longer than the buffer: what fell into it is lost, what comes after is in place.
        Scenario{"StallWithinSilence", 2ms, 1ms, 1ms, 0.0, 300us, 5050ms, Nanos{0}},
        // The server skips ahead: the frames come a tenth of a second early, and go back to their place without
        // playing any sound twice.
        Scenario{"ServerSkipsAhead", 2ms, 1ms, 1ms, 0.0, 300us, Nanos{0}, Nanos{0}, false, 5050ms}),
    [](const ::testing::TestParamInfo<Scenario>& p) { return p.param.name; });

}  // namespace
}  // namespace leaper::platform::sound
