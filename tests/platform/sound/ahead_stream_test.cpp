// The stream written ahead against a simulated sound server, which plays the frames written to it at its own clock,
// reading them a little ahead of what it plays and keeping what it has read as it was then (new samples for a frame
// it has read are not taken), and a game that adds its tones, and cuts the timeline, at its own moments. What the
// server plays is taken apart into the square waves' edges: every tone is heard whole, at exactly its pitch (no
// frame dropped or repeated inside it), its edges a fixed latency after the game's times, a tone the game starts
// where the one before ends is heard starting there, and nothing is heard where no tone is.
#include "platform/sound/ahead_stream.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace leaper::platform::sound {
namespace {

using Nanos = std::chrono::nanoseconds;
using namespace std::chrono_literals;

constexpr int kRate = 44100;
// The window's stream to the sound server, as it is set.
constexpr AheadTimes kTimes = kSoundServerTimes;
constexpr Nanos kLatency = kTimes.latency;
constexpr Nanos kAhead = kTimes.ahead;
constexpr Nanos kStep = 100us;

// The server: frame n is heard at firstHeard + n / rate, on a clock `ppm` millionths slower than the platform's.
// Once it has played what it read, it reads as far ahead as it was asked to hold, and keeps those frames as they
// were then (as a server does whose output has taken them, or that cannot go back over them).
struct FakeServer {
  Nanos firstHeard;
  double ppm;
  std::vector<float> buffer;
  std::vector<float> heard;  // every frame read, as it was read
  std::int64_t holds = static_cast<std::int64_t>(kTimes.serverReads.count() * kRate / 1'000'000'000);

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
  // The frames read by `now`, each as it stood when read.
  void advance(Nanos now) {
    const auto frame = playing(now);
    if (!frame) return;
    if (static_cast<std::int64_t>(heard.size()) > *frame) return;
    while (static_cast<std::int64_t>(heard.size()) <= *frame + holds) {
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

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

// Where the sound last crossed zero before sample n, in samples (between two samples).
double crossingBefore(const std::vector<float>& samples, std::size_t n) {
  std::size_t j = n;
  while (j > 1 && (samples[j - 1] > 0.0F) == (samples[j] > 0.0F)) --j;
  const double a = samples[j - 1];
  const double b = samples[j];
  return static_cast<double>(j - 1) + a / (a - b);
}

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
    if (sign != 0) edges.push_back(server.heardAt(crossingBefore(heard, n)));
    sign = side;
  }
  return edges;
}

// What the game does to the timeline at its moment: adds a tone, or (without one) cuts the timeline there.
struct GameEvent {
  Nanos at;
  std::optional<GameTone> tone;
};

// The game's events played against the server of a scenario, with the stream between them, at steps of kStep.
AheadStream::Counts play(const std::vector<GameEvent>& events, const Scenario& s, Nanos until,
                         leaper::sound::ToneTimeline& timeline, FakeServer& server) {
  AheadStream stream(timeline, kRate, kTimes);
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
    while (next < events.size() && events[next].at <= now) {
      const GameEvent& e = events[next++];
      if (e.tone)
        timeline.add({e.tone->start, e.tone->start + e.tone->length, e.tone->frequency});
      else
        timeline.cutAt(e.at);
      if (!toPlan) {
        toPlan = true;
        planAt = now + s.noticeDelay;
      }
    }
    if (!started) {
      if (next == 0 || now < events.front().at + s.openDelay) continue;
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
  return stream.counts();
}

class AheadStreamHeard : public ::testing::TestWithParam<Scenario> {};

TEST_P(AheadStreamHeard, EveryToneWholeAtItsPitchAFixedLatencyAfterTheGame) {
  const Scenario& s = GetParam();
  const Nanos until = 20s;
  const std::vector<GameTone> tones = gameTones(until, 7, s.dense);
  std::vector<GameEvent> events;
  for (const GameTone& t : tones) events.push_back({t.start, t});
  leaper::sound::ToneTimeline timeline;
  FakeServer server{tones.front().start + s.openDelay + s.startDelay, s.ppm, {}, {}};
  const AheadStream::Counts counts = play(events, s, until, timeline, server);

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
    EXPECT_GT(counts.jumps, 1) << "the clocks' drift was never made up";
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

// ---- chains of tones, as the game plays them

Nanos units(int n) { return leaper::sound::toneUnitsToNanos(n); }

// A game in play: a tick every 100 ms with its click (3 units), and now and then a hop, whose 400 Hz (16 units) and
// 600 Hz (32 units) follow the click; a hop may end in a death, whose falling tone (21 tones of 32 units, 700 Hz
// down to 300 Hz) follows the hop's, or at home, whose rising tone (11 tones, 250 Hz up to 350 Hz) does; the game
// ends with its game-over tones (100 Hz and 300 Hz, 96 units each, four times). Each tone the game chains starts
// where the one before it ends, and is added at that moment, as the tone rule adds it. With `cuts`, a long tone
// now and then is cut short while it sounds, as a tone of no length cuts it. No silence lasts longer than a tick.
std::vector<GameEvent> gameChains(Nanos until, unsigned seed, bool cuts) {
  std::mt19937 random(seed);
  std::vector<GameEvent> events;
  Nanos end{0};
  const auto chain = [&](int frequency, int n) {
    events.push_back({end, GameTone{end, units(n), frequency}});
    end += units(n);
  };
  for (Nanos t = 300ms; t < until - 3s; t = std::max(t + 100ms, end + 40ms)) {
    end = t;
    chain(300, 3);
    const auto roll = random() % 20;
    if (roll < 6) {
      chain(400, 16);
      chain(600, 32);
      if (roll == 0)
        for (int f = 700; f >= 300; f -= 20) chain(f, 32);
      else if (roll == 1)
        for (int f = 250; f <= 350; f += 10) chain(f, 32);
    } else if (cuts && roll == 7) {
      // A long tone cut at a moment of its own: the timeline is silent from there.
      chain(900, 400);
      const Nanos cut = end - units(400) + units(40 + static_cast<int>(random() % 300));
      events.push_back({cut, std::nullopt});
      end = cut;
    }
  }
  for (int i = 0; i < 4; ++i) {
    chain(100, 96);
    chain(300, 96);
  }
  return events;
}

// A stretch of sound: where it starts and ends, and the edges of its square waves (platform nanoseconds).
struct Stretch {
  double start;
  double end;
  std::vector<double> edges;
};

// The stretches of `samples`, frame n at time timeOf(n): each ends where a millisecond of silence follows.
template <typename TimeOf>
std::vector<Stretch> stretchesOf(const std::vector<float>& samples, TimeOf timeOf) {
  std::vector<Stretch> stretches;
  const std::size_t quietEnds = kRate / 1000;
  std::size_t quiet = quietEnds;
  int sign = 0;
  for (std::size_t n = 1; n < samples.size(); ++n) {
    const float v = samples[n];
    if (std::abs(v) < 0.05F) {
      if (++quiet == quietEnds) sign = 0;
      continue;
    }
    if (quiet >= quietEnds) stretches.push_back({timeOf(static_cast<double>(n)), 0.0, {}});
    quiet = 0;
    stretches.back().end = timeOf(static_cast<double>(n + 1));
    const int side = v > 0.2F ? 1 : v < -0.2F ? -1 : 0;
    if (side == 0 || side == sign) continue;
    if (sign != 0) stretches.back().edges.push_back(timeOf(crossingBefore(samples, n)));
    sign = side;
  }
  return stretches;
}

struct ChainScenario {
  std::string name;
  Scenario server;
  bool cuts = false;
  // What the server's start (far off its place, or skipping) lets fall is not looked at before this.
  Nanos settled{0};
  bool jumpsUndone = false;  // the clocks drift: provisional jumps are made, and undone by tones that come
};

void PrintTo(const ChainScenario& c, std::ostream* os) { *os << c.name; }

class AheadStreamChains : public ::testing::TestWithParam<ChainScenario> {};

TEST_P(AheadStreamChains, EveryChainHeardWithoutAGapAsTheTimelineHasIt) {
  const ChainScenario& c = GetParam();
  const Scenario& s = c.server;
  const Nanos until = 30s;
  const std::vector<GameEvent> events = gameChains(until, 11, c.cuts);
  leaper::sound::ToneTimeline timeline;
  FakeServer server{events.front().at + s.openDelay + s.startDelay, s.ppm, {}, {}};
  const AheadStream::Counts counts = play(events, s, until, timeline, server);

  // What the timeline says, rendered at its own times, against what was heard, a latency after its time.
  std::vector<float> ideal(static_cast<std::size_t>((until + 1s).count() * kRate / 1'000'000'000));
  timeline.render(Nanos{0}, kRate, ideal);
  const std::vector<Stretch> wanted =
      stretchesOf(ideal, [](double n) { return n * 1e9 / kRate; });
  const std::vector<Stretch> heard = stretchesOf(
      server.heard, [&](double n) { return server.heardAt(n) - static_cast<double>(kLatency.count()); });
  const double settled = static_cast<double>(c.settled.count());
  std::vector<const Stretch*> heardSettled;
  for (const Stretch& h : heard)
    if (h.start >= settled) heardSettled.push_back(&h);

  std::size_t k = 0;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const Stretch& w = wanted[i];
    if (w.start < settled) continue;
    const std::string where = "the stretch at " + std::to_string(static_cast<int>(w.start / 1e6)) + " ms";
    // The first sound of all, which opened the stream, may be heard late, but whole.
    const double late = i == 0 ? static_cast<double>(s.firstToneLateness.count()) + 1e5 : 2.5e6;
    while (k < heardSettled.size() && heardSettled[k]->end < w.start - 2.5e6) {
      ADD_FAILURE() << "sound heard where the timeline has none, at "
                    << static_cast<int>(heardSettled[k]->start / 1e6) << " ms (before " << where << ")";
      ++k;
    }
    ASSERT_LT(k, heardSettled.size()) << where << " was never heard";
    const Stretch& h = *heardSettled[k++];
    // One stretch for one: a gap inside a chain splits it, and the part after comes out of step from here on.
    EXPECT_GT(h.start - w.start, i == 0 ? -static_cast<double>(kLatency.count()) : -2.5e6) << where;
    ASSERT_LT(h.start - w.start, late) << where << " is heard " << (h.start - w.start) / 1e6 << " ms late";
    // Whole: every edge of it, none lost at its start or end nor split by a silence inside.
    EXPECT_NEAR(h.end - h.start, w.end - w.start, 1e5 + std::abs(s.ppm) * 1e-6 * (w.end - w.start)) << where;
    ASSERT_EQ(h.edges.size(), w.edges.size()) << where << " has lost or gained square-wave edges";
    // At exactly its pitch: every edge where the timeline has it, the stretch's offset apart (and the server's clock).
    const double offset = h.edges.empty() ? 0.0 : h.edges.front() - w.edges.front();
    for (std::size_t e = 0; e < h.edges.size(); ++e) {
      const double drift = std::abs(s.ppm) * 1e-6 * (w.edges[e] - w.start);
      ASSERT_NEAR(h.edges[e] - w.edges[e], offset, 15e3 + drift) << where << ", edge " << e;
    }
  }
  EXPECT_EQ(k, heardSettled.size()) << "sound heard after the last stretch of the timeline";
  if (c.jumpsUndone) {
    EXPECT_GT(counts.jumps, 1) << "the clocks' drift was never made up";
    EXPECT_GT(counts.undone, 0) << "no provisional jump was undone";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, AheadStreamChains,
    ::testing::Values(
        ChainScenario{"AsExpected", Scenario{"", 2ms, 1ms, 1ms, 0.0, 300us, Nanos{0}, Nanos{0}}},
        // The game's wake-up and the stream's come a few milliseconds late.
        ChainScenario{"SlowNotice", Scenario{"", 2ms, 1ms, 1ms, 0.0, 3ms, Nanos{0}, Nanos{0}}},
        ChainScenario{"CutsOfTheTimeline", Scenario{"", 2ms, 1ms, 1ms, 0.0, 300us, Nanos{0}, Nanos{0}}, true},
        // The frames are heard 5 ms late from the start, so they must jump, and only where nothing sounds: not at
        // the end of a tone that sounds while the game may still chain another to it.
        ChainScenario{"ServerStartsLate", Scenario{"", 2ms, 6ms, 1ms, 0.0, 300us, Nanos{0}, 5ms}},
        ChainScenario{"ServerStartsEarly", Scenario{"", 2ms, 0ms, 3ms, 0.0, 300us, Nanos{0}, Nanos{0}}},
        ChainScenario{"ClockSlow", Scenario{"", 2ms, 1ms, 1ms, 300.0, 300us, Nanos{0}, Nanos{0}}, false, Nanos{0},
                      true},
        ChainScenario{"ClockFast", Scenario{"", 2ms, 1ms, 1ms, -1500.0, 300us, Nanos{0}, Nanos{0}}, true, Nanos{0},
                      true},
        // Heard 150 ms late from the start, in a game never silent for that long: far off its place, the stream
        // jumps where it is silent on both sides, whatever it skips, and from then on every chain is heard whole,
        // on time.
        ChainScenario{"ServerFarBehind", Scenario{"", 2ms, 151ms, 1ms, 0.0, 300us, Nanos{0}, 150ms}, false, 3s}),
    [](const ::testing::TestParamInfo<ChainScenario>& p) { return p.param.name; });

}  // namespace
}  // namespace leaper::platform::sound
