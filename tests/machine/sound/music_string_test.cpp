// Music strings on the virtual clock: what each command queues (frequency and length in units), the state kept
// between calls, the game's tune, background mode and the strings that are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "machine/files/run_error.hpp"
#include "machine/sound/music_string.hpp"
#include "support/headless_machine.hpp"

namespace leaper::sound {
namespace {

using testing::HeadlessMachine;
using namespace std::chrono_literals;

// One timeline entry reduced to what the tables state. Start times are left out, so the tests that
// care about gaps read the timeline itself.
struct Queued {
  int frequency;  // 0 for silence
  long units;
  bool operator==(const Queued&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Queued& q) { return os << "(" << q.frequency << ", " << q.units << ")"; }

// The entries as frequency and whole units, each length checked to be the exact unit length.
std::vector<Queued> queued(const machine::Machine& m) {
  std::vector<Queued> out;
  for (const auto& e : m.sound.timeline.entries()) {
    const double ns = static_cast<double>((e.end - e.start).count());
    // One unit is 2048 / 1193180 s, about 1.716 ms. The length is rounded to the nearest unit
    // count and then checked against that count to half a nanosecond, so a length that is merely
    // close to a whole unit fails.
    const long units = std::lround(ns * 1193180.0 / 2048e9);
    EXPECT_LE(std::abs(ns - static_cast<double>(units) * 2048e9 / 1193180.0), 0.5) << "not a whole unit";
    out.push_back(Queued{e.frequency, units});
  }
  return out;
}

struct MusicCase {
  const char* text;
  std::vector<Queued> expected;
};

// A plain C in a new machine has a base of floor(139776 / (120 * 4)) = 291 units. It sounds for
// floor(291 * 7 / 8) = 254 and is silent for floor(291 / 8) = 36, so the two roundings lose a
// unit. MS splits 3/4 to 1/4 (218 and 72), and ML keeps all 291 with no silence entry. A dot
// multiplies the base by 3/2, rounding down each time: 145, 217, 325 for L8C with two dots.
TEST(MusicString, CommandsQueueTheseTonesAndSilences) {
  const MusicCase cases[] = {
      {"L8C.", {{1047, 189}, {0, 27}}},
      {"L8C..", {{1047, 284}, {0, 40}}},  // base 325
      {"O4C", {{1047, 254}, {0, 36}}},
      {"O6C", {{4186, 254}, {0, 36}}},
      {"O0C", {{65, 254}, {0, 36}}},
      {"C8", {{1047, 126}, {0, 18}}},
      {"C0", {{1047, 254}, {0, 36}}},  // 0 is the default length
      {"C#", {{1109, 254}, {0, 36}}},
      {"C+", {{1109, 254}, {0, 36}}},
      {"D-", {{1109, 254}, {0, 36}}},
      {"B-", {{1865, 254}, {0, 36}}},
      {"EFGAB", {{1319, 254}, {0, 36}, {1397, 254}, {0, 36}, {1568, 254}, {0, 36}, {1760, 254}, {0, 36},
                 {1976, 254}, {0, 36}}},
      {"o 5 ; c 1 6 .", {{2093, 94}, {0, 13}}},  // lower case, spaces and semicolons; base floor(72 * 3 / 2)
      {"MLC", {{1047, 291}}},
      {"MSC", {{1047, 218}, {0, 72}}},
      {"MNC", {{1047, 254}, {0, 36}}},
      {"P4", {{0, 291}}},
      {"P4.", {{0, 436}}},
      {"P2", {{0, 582}}},
      {"N0", {{0, 291}}},
      {"N1", {{65, 254}, {0, 36}}},
      {"N49", {{1047, 254}, {0, 36}}},
      {"N84", {{7902, 254}, {0, 36}}},
      {"T255C64", {{1047, 7}, {0, 1}}},
      {"T32L1P1", {{0, 4368}}},
      {"T60C", {{1047, 509}, {0, 72}}},
      {"", {}},
      {"MBMF", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case needs its own machine: tempo, octave, length and articulation outlive a call, and
    // the timeline would still hold the entries of the case before.
    HeadlessMachine hm;
    playMusic(hm.machine, c.text);
    EXPECT_EQ(queued(hm.machine), c.expected);
  }
}

TEST(MusicString, StateIsKeptBetweenCalls) {
  HeadlessMachine hm;
  playMusic(hm.machine, "L8O5T150MS");
  EXPECT_TRUE(queued(hm.machine).empty());
  // Staccato sounds for 116 * 3 / 4 = 87 units and leaves 116 / 4 = 29 silent.
  playMusic(hm.machine, "C");
  // base floor(139776 / (150 * 8)) = 116, staccato
  EXPECT_EQ(queued(hm.machine), (std::vector<Queued>{{2093, 87}, {0, 29}}));
  EXPECT_EQ(hm.machine.sound.music.noteLength, 8);
  EXPECT_EQ(hm.machine.sound.music.octave, 5);
  EXPECT_EQ(hm.machine.sound.music.tempo, 150);
}

// N49 sounds the C of octave 4, but the C after it still belongs to octave 2. Entries 1 and 3 are
// the silences after the notes, hence the indexes 0 and 2.
TEST(MusicString, NoteNumberLeavesTheOctaveAlone) {
  HeadlessMachine hm;
  playMusic(hm.machine, "O2N49C");
  const auto q = queued(hm.machine);
  ASSERT_EQ(q.size(), 4U);
  EXPECT_EQ(q[0].frequency, 1047);
  EXPECT_EQ(q[2].frequency, 262);
}

TEST(MusicString, GameTunePlaysRowByRowAndReturnsWhenTheLastSilenceStarts) {
  HeadlessMachine hm;
  // An L holds until the next L, so a whole row of notes can share one. With their silences, the
  // dotted eighths take 216 units, the eighths 144, the sixteenths 72 and the final quarter 290.
  playMusic(hm.machine, "P2L8C.CL16CL8D.GL16FL8EL4C");
  const std::vector<Queued> tune{{0, 582},    {1047, 189}, {0, 27}, {1047, 126}, {0, 18}, {1047, 63},
                                 {0, 9},      {1175, 189}, {0, 27}, {1568, 126}, {0, 18}, {1397, 63},
                                 {0, 9},      {1319, 126}, {0, 18}, {1047, 254}, {0, 36}};
  EXPECT_EQ(queued(hm.machine), tune);
  const long total = std::accumulate(tune.begin(), tune.end(), 0L, [](long s, const Queued& q) { return s + q.units; });
  EXPECT_EQ(total, 1880);

  const auto e = hm.machine.sound.timeline.entries();
  EXPECT_EQ(e.front().start, 0ns);
  for (std::size_t i = 1; i < e.size(); ++i) EXPECT_EQ(e[i].start, e[i - 1].end) << "gap before entry " << i;
  // The whole tune lasts 1880 units, about 3.23 s; the call returns 36 units earlier, about 3.17 s.
  EXPECT_NEAR(static_cast<double>(e.back().end.count()), 1880 * 2048e9 / 1193180.0, 10.0);
  EXPECT_EQ(hm.platform.clock(), e.back().start);
  // Each entry's length may be off by half a nanosecond from rounding. The 16 entries before the
  // last silence can add up to 8 ns and all 17 to 8.5 ns, which the tolerance of 10 covers.
  EXPECT_NEAR(static_cast<double>(hm.platform.clock().count()), 1844 * 2048e9 / 1193180.0, 10.0);
}

// C-, B#, E# and F- are refused rather than turned into the neighbouring note. L0 is refused
// although C0 is accepted, and a dot may follow a note or a rest but not L4 or N5.
TEST(MusicString, RefusedStringsRaiseIllegalFunctionCall) {
  const char* refused[] = {"C-", "B#", "E#", "F-", "b+", "X",   "XA",   "L0",  "L65", "L",  "LC",  "O7",
                           "O-1", "O", "T31", "T256", "P0", "P65", "P",    "P.",  "N85", "N",  "N-1", "N5.",
                           "H",  "1", ".",  "#",    "M",  "MX",  "MC",   "C65", "C#-1", "D-65", "L4.", "Z",
                           "$", "C,"};
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    HeadlessMachine hm;
    try {
      playMusic(hm.machine, text);
      // This records a failure without leaving the loop, so the remaining strings are still tried.
      ADD_FAILURE() << "accepted";
    } catch (const files::RunError& e) {
      EXPECT_EQ(e.code(), files::ErrorCode::IllegalFunctionCall);
    }
  }
}

// The string is played as it is read, not checked beforehand: C and D are queued before X raises
// the error, and E is never reached.
TEST(MusicString, EntriesBeforeAnErrorStillSound) {
  HeadlessMachine hm;
  EXPECT_THROW(playMusic(hm.machine, "L8CDXE"), files::RunError);
  EXPECT_EQ(queued(hm.machine), (std::vector<Queued>{{1047, 126}, {0, 18}, {1175, 126}, {0, 18}}));
}

TEST(MusicString, BackgroundModeReturnsAtOnceWhileTheQueueHasRoom) {
  HeadlessMachine hm;
  // Three notes make six entries, each note with its silence, and all fit in the queue, so the
  // clock does not move.
  playMusic(hm.machine, "MBL8CDE");
  EXPECT_EQ(hm.platform.clock(), 0ns);
  EXPECT_EQ(queued(hm.machine).size(), 6U);
  // Tones follow the same mode.
  playTone(hm.machine, 300, 1);
  EXPECT_EQ(hm.platform.clock(), 0ns);
  const auto e = hm.machine.sound.timeline.entries();
  ASSERT_EQ(e.size(), 7U);
  EXPECT_EQ(e[6].start, e[5].end);
}

TEST(MusicString, BackgroundModeWaitsOnlyWhileTheQueueIsFull) {
  HeadlessMachine hm;
  std::string text = "MBL8";
  for (int i = 0; i < 20; ++i) text += "C";  // 40 entries, 126 and 18 units each pair
  playMusic(hm.machine, text);
  const auto e = hm.machine.sound.timeline.entries();
  ASSERT_EQ(e.size(), 40U);
  for (std::size_t i = 1; i < e.size(); ++i) EXPECT_EQ(e[i].start, e[i - 1].end) << "gap before entry " << i;
  // The 40th entry could be queued only once the 8th had ended.
  EXPECT_EQ(hm.platform.clock(), e[7].end);
  // With the first 8 of 40 entries ended, 32 are pending, which is the limit: adding the 40th
  // filled the queue again.
  EXPECT_EQ(hm.machine.sound.timeline.pendingAt(hm.platform.clock()), 32U);

  // Back in the foreground, the next note waits for all of them.
  playMusic(hm.machine, "MFC");
  EXPECT_EQ(hm.machine.sound.timeline.entries()[40].start, e.back().end);
}

}  // namespace
}  // namespace leaper::sound
