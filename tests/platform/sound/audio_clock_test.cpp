// The audio output's sample clock against a simulated device whose callback comes at jittery, bursty times, and
// a game that adds its tones at its own moments: every tone is rendered whole on an unbroken stream of samples (no
// sample dropped or repeated inside a sound, so no change of pitch), from its first sample, not long after the
// game's moment; the stream keeps its place behind the clock by jumping only in silence.
#include "platform/sound/audio_clock.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace leaper::platform::sound {
namespace {

using Nanos = std::chrono::nanoseconds;
using namespace std::chrono_literals;
using Tone = AudioClock::Tone;

constexpr int kRate = 44100;
constexpr int kFrames = 256;
const Nanos kBlock{1'000'000'000LL * kFrames / kRate};
const Nanos kReach{16 * 1'000'000'000LL / kRate + 1};
const Nanos kLead = AudioClock::leadWithWaits(kBlock);

// A tone the game adds at `added` (platform time); before that the game stands at `settledBefore`.
struct GameTone {
  Tone tone;
  Nanos added;
};

// The game's tones and the frontier they imply: the game sleeps until each tone's start (the frontier stands
// there) and adds the tone a moment after waking.
struct FakeGame {
  std::vector<GameTone> tones;

  std::optional<Tone> firstToneAfter(Nanos at, Nanos now) const {
    for (const auto& t : tones)
      if (t.added <= now && t.tone.end > at) return t.tone;
    return std::nullopt;
  }
  Nanos frontier(Nanos now) const {
    for (const auto& t : tones)
      if (t.added > now) return t.tone.start;
    return now + 1h;
  }
  // When the frontier reaches `until`, at `now` or later.
  Nanos settlesAt(Nanos until, Nanos now) const {
    Nanos at = now;
    for (const auto& t : tones)
      if (t.added > at && t.tone.start < until) at = t.added;
    return at;
  }
};

// Ticks of a game in play: a click every 100 ms (3 units), a hop's two tones now and then, and a death sweep of 21
// tones joined end to end.
FakeGame playedGame(Nanos from, Nanos until, std::mt19937& random) {
  const Nanos unit{1'716'400};
  const Nanos wake = 200us;  // the game's lateness waking for a tone
  FakeGame game;
  std::uniform_int_distribution<int> dice(0, 9);
  for (Nanos t = from; t < until; t += 100ms) {
    game.tones.push_back({{t, t + 3 * unit}, t + wake});
    const int roll = dice(random);
    if (roll < 3) {
      const Nanos a = t + 3 * unit;
      game.tones.push_back({{a, a + 16 * unit}, a + wake});
      game.tones.push_back({{a + 16 * unit, a + 48 * unit}, a + 16 * unit + wake});
    } else if (roll == 9) {
      Nanos a = t + 3 * unit;
      for (int i = 0; i < 21; ++i, a += 32 * unit) game.tones.push_back({{a, a + 32 * unit}, a + wake});
      t = a - 100ms + 200ms;
    }
  }
  return game;
}

double millis(Nanos t) { return static_cast<double>(t.count()) / 1e6; }

struct Rendered {
  Nanos start;
  Nanos end;
  Nanos rendersAt;
};

// The device asks for its blocks at a jittery pace: each up to 4 ms late, and every so often three at once after
// a stall (as a sound server refilling its buffer does).
std::vector<Rendered> runDevice(AudioClock& clock, const FakeGame& game, Nanos from, Nanos until,
                                std::mt19937& random) {
  std::uniform_int_distribution<std::int64_t> late(0, 4'000'000);
  std::uniform_int_distribution<int> dice(0, 99);
  std::vector<Rendered> out;
  Nanos due = from;
  while (due < until) {
    const int burst = dice(random) < 3 ? 3 : 1;
    Nanos now = due + Nanos{late(random)} + (burst == 3 ? 2 * kBlock : 0ns);
    for (int b = 0; b < burst; ++b) {
      const auto first = [&](Nanos at) { return game.firstToneAfter(at, now); };
      const Nanos start = clock.blockStart(now, kFrames, game.frontier(now), first);
      const Nanos end = start + kBlock;
      // The callback waits for the game to settle the block, at most about half a block.
      const Nanos rendersAt = std::min(game.settlesAt(end + kReach, now), now + AudioClock::longestWait(kBlock));
      const auto seen = [&](Nanos at) { return game.firstToneAfter(at, rendersAt); };
      out.push_back({start, end, rendersAt});
      clock.blockRendered(seen);
      due += kBlock;
    }
  }
  return out;
}

// A tone is heard whole when the blocks that carry it (rendered after the game added it, overlapping it with its
// smoothing) follow one another without a seam, from before its start to after its end.
std::string wholeness(const GameTone& t, const std::vector<Rendered>& blocks) {
  const Tone& tone = t.tone;
  std::vector<std::size_t> over;
  for (std::size_t i = 0; i < blocks.size(); ++i)
    if (blocks[i].rendersAt >= t.added && blocks[i].start < tone.end + kReach && blocks[i].end > tone.start - kReach)
      over.push_back(i);
  if (over.empty()) return "never rendered";
  for (std::size_t k = 1; k < over.size(); ++k) {
    if (over[k] != over[k - 1] + 1) return "rendered twice";
    const auto seam = blocks[over[k]].start - blocks[over[k - 1]].end;
    if (std::chrono::abs(seam) > 1ns) return "a seam of " + std::to_string(seam.count()) + " ns inside it";
  }
  if (blocks[over.front()].start > tone.start - kReach) return "its beginning cut";
  if (blocks[over.back()].end < tone.end + kReach) return "its end cut";
  return "";
}

TEST(AudioSampleClock, EveryToneIsRenderedWholeOnAnUnbrokenStreamDespiteAJitteryCallback) {
  for (const unsigned seed : {1U, 2U, 3U}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const FakeGame game = playedGame(1s, 61s, random);
    AudioClock clock(kRate, kLead, kReach);
    clock.startFrom(1s - 50ms);
    const auto blocks = runDevice(clock, game, 1s, 62s, random);
    int checked = 0;
    for (const auto& t : game.tones) {
      const std::string fault = wholeness(t, blocks);
      ASSERT_EQ(fault, "") << "the tone at " << t.tone.start.count() << " ns";
      ++checked;
    }
    EXPECT_GT(checked, 600);
    EXPECT_EQ(clock.resyncs(), 0);
  }
}

TEST(AudioSampleClock, ToneStartsComeAtAFixedDistanceBehindTheClock) {
  std::mt19937 random(5);
  const FakeGame game = playedGame(1s, 31s, random);
  AudioClock clock(kRate, kLead, kReach);
  clock.startFrom(1s - 50ms);
  const auto blocks = runDevice(clock, game, 1s, 32s, random);
  // Where each tone start lands on the device's own sample clock, against where the game put it.
  std::vector<double> latency;
  for (const auto& t : game.tones) {
    const auto b = std::find_if(blocks.begin(), blocks.end(),
                                [&](const Rendered& r) { return r.start <= t.tone.start && r.end > t.tone.start; });
    ASSERT_NE(b, blocks.end());
    const auto index = b - blocks.begin();
    const Nanos devicePlays = 1s + index * kBlock + (t.tone.start - b->start);
    latency.push_back(millis(devicePlays - t.tone.start));
  }
  // After the first sound (which starts the stream), every tone lands within a few milliseconds of the lead.
  const auto [low, high] = std::minmax_element(latency.begin() + 1, latency.end());
  EXPECT_GT(*low, millis(kLead) - 6.0);
  EXPECT_LT(*high, millis(kLead) + 6.0);
}

TEST(AudioSampleClock, ADeviceOpenedLateStartsWithTheToneThatOpenedIt) {
  // The tone starts at 5 s; the device's first request comes 30 ms later.
  const FakeGame game{{{{5s, 5s + 55ms}, 5s}}};
  AudioClock clock(kRate, kLead, kReach);
  clock.startFrom(5s + 10ms - 50ms);
  const auto first = [&](Nanos at) { return game.firstToneAfter(at, 6s); };
  const Nanos start = clock.blockStart(5s + 30ms, kFrames, 5s + 1h, first);
  EXPECT_EQ(start, 5s - kReach);
  clock.blockRendered(first);
  // Later, in silence, the stream moves back to its place behind the clock in one jump.
  Nanos now = 5s + 30ms;
  Nanos last = start;
  for (int k = 1; k < 20; ++k) {
    now += kBlock;
    last = clock.blockStart(now, kFrames, now + 1h, first);
    clock.blockRendered(first);
  }
  EXPECT_LT(std::chrono::abs(now - kLead - last), 1ms);
  EXPECT_EQ(clock.jumps(), 1);
}

TEST(AudioSampleClock, AJumpForwardNeverPassesTheFrontier) {
  // A device opened at 0 asks for its first block at 100 ms, when the game has settled only up to 50 ms: a tone
  // may still come from there on, so the stream starts there rather than at its place behind the clock.
  const FakeGame nothing;
  AudioClock clock(kRate, kLead, kReach);
  clock.startFrom(0ns);
  const auto first = [&](Nanos at) { return nothing.firstToneAfter(at, 0ns); };
  EXPECT_EQ(clock.blockStart(100ms, kFrames, 50ms, first), 50ms - kReach);
}

TEST(AudioSampleClock, AStalledDeviceStartsItsPaceAfresh) {
  const FakeGame nothing;
  AudioClock clock(kRate, kLead, kReach);
  clock.startFrom(0ns);
  const auto first = [&](Nanos at) { return nothing.firstToneAfter(at, 0ns); };
  Nanos now{0};
  for (int k = 0; k < 100; ++k, now += kBlock) {
    clock.blockStart(now, kFrames, now + 1h, first);
    clock.blockRendered(first);
  }
  now += 500ms;
  EXPECT_EQ(clock.blockStart(now, kFrames, now + 1h, first), now - kLead);
  EXPECT_EQ(clock.resyncs(), 1);
}

}  // namespace
}  // namespace leaper::platform::sound
