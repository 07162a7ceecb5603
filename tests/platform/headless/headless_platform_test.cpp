// Virtual time: the same-instant rule, waits that deliver what falls inside them, key reads that move the clock
// to the next key, the ways a run is cut, and the time of day.
#include "platform/headless/headless_platform.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>

#include <filesystem>
#include <string>

#include "support/headless_machine.hpp"
#include "support/scratch_directory.hpp"

namespace leaper::platform::headless {
using machine::Nanos;
using machine::TimeOfDay;
using machine::StartupDisplay;
namespace {

using leaper::testing::HeadlessMachine;
using namespace std::chrono_literals;
using machine::Interruption;
using machine::ExitStatus;

// Leaves the event's own time unset, because scheduleEvent takes the due time as a separate
// argument. Kind decides what is written, such as Vram, Text or Png, and path says where.
run::ScriptEvent dumpEvent(run::ScriptEvent::Kind kind, const std::filesystem::path& path) {
  run::ScriptEvent e;
  e.kind = kind;
  e.path = path.string();
  return e;
}

run::ScriptEvent closeEvent() {
  run::ScriptEvent e;
  e.kind = run::ScriptEvent::Kind::Close;
  return e;
}


// Marks byte 0 of the graphics memory, so the first byte of a Vram dump tells which painting was
// on the screen when the dump was made.
void paint(machine::Machine& m, std::uint8_t value) {
  m.display.edit([&](video::Frame& f) { f.vram[0] = value; });
}

class HeadlessTime : public ::testing::Test {
 protected:
  // Only composes a path and creates nothing, so a later exists() check on it tells whether the
  // platform delivered that dump.
  std::filesystem::path file(const char* name) const { return scratch / name; }

  // Declared before the machine and so destroyed after it: the folder outlives the platform that
  // writes into it.
  testing::ScratchFolder scratch;
  HeadlessMachine hm;
};

// The key at 250 ms lies strictly between the start and the end of the second wait, so it is
// queued when the wait returns. The key does not shorten the wait: the clock still reaches 300 ms.
TEST_F(HeadlessTime, AKeyInsideAWaitIsSeenByTheReadAfterIt) {
  hm.platform.waitUntil(200ms);
  hm.platform.scheduleText(250ms, "k");
  hm.platform.waitUntil(300ms);
  EXPECT_EQ(hm.platform.clock(), 300ms);
  ASSERT_FALSE(hm.machine.keys.empty());
  EXPECT_EQ(hm.machine.keys.take()->character, 'k');
}

TEST_F(HeadlessTime, ADumpInsideAWaitShowsTheScreenAsItStoodThen) {
  paint(hm.machine, 0x11);
  hm.platform.waitUntil(200ms);
  // 250 ms falls inside the coming wait, while 300 ms is exactly its target. The first dump
  // therefore sees 0x11 and the second is still pending when the wait returns.
  hm.platform.scheduleEvent(250ms, dumpEvent(run::ScriptEvent::Kind::Vram, file("during.bin")));
  hm.platform.scheduleEvent(300ms, dumpEvent(run::ScriptEvent::Kind::Vram, file("at_end.bin")));
  hm.platform.waitUntil(300ms);
  EXPECT_EQ(testing::fileBytes(file("during.bin"))[0], '\x11');
  // Due exactly when the wait ends: it waits for the next call, so it shows what the program drew after the wait.
  EXPECT_FALSE(std::filesystem::exists(file("at_end.bin")));
  paint(hm.machine, 0x22);
  // Called for its delivery, not its result: the clock stays at 300 ms, but the dump due then is
  // written with the 0x22 just painted.
  hm.platform.now();
  EXPECT_EQ(testing::fileBytes(file("at_end.bin"))[0], '\x22');
}

// Scheduling alone delivers nothing, even for an event already due at 0 ms. The key appears in the
// queue only once the program makes a call, here poll() for 'a' and sampleStick() for 'b'.
TEST_F(HeadlessTime, AnEventAtTheInstantTheProgramArrivesComesWithItsNextCall) {
  hm.platform.scheduleText(0ms, "a");
  hm.platform.scheduleText(300ms, "b");
  EXPECT_TRUE(hm.machine.keys.empty());
  hm.platform.poll();
  EXPECT_EQ(hm.machine.keys.take()->character, 'a');
  hm.platform.waitUntil(300ms);
  EXPECT_TRUE(hm.machine.keys.empty());
  hm.platform.sampleStick();
  EXPECT_EQ(hm.machine.keys.take()->character, 'b');
}

// Every position is scheduled for the present instant, and a later one replaces the one before it,
// so the last reading is 13 and 23.
TEST_F(HeadlessTime, EveryCallDeliversWhatIsDue) {
  // A clock read, a joystick read, a poll and a wait each deliver first.
  hm.platform.scheduleStick(0ms, 10, 20);
  EXPECT_EQ(hm.platform.sampleStick()[0], 10);
  hm.platform.scheduleStick(0ms, 11, 21);
  hm.platform.now();
  hm.platform.scheduleStick(0ms, 12, 22);
  hm.platform.timeOfDay();
  hm.platform.scheduleStick(0ms, 13, 23);
  hm.platform.waitUntil(0ms);
  EXPECT_EQ(hm.platform.clock(), 0ms);
  const auto sample = hm.platform.sampleStick();
  EXPECT_EQ(sample[0], 13);
  EXPECT_EQ(sample[1], 23);
  // The script gives only two axes, so the third entry of the sample is empty rather than zero.
  EXPECT_FALSE(sample[2].has_value());
}

// 1'716'373 ns is no whole number of milliseconds or microseconds, so rounding anywhere on the way
// would show. The later wait for 1 ms names a time already past and must leave the clock alone.
TEST_F(HeadlessTime, WaitsAreExactToTheNanosecondAndNeverGoBack) {
  const Nanos toneEnd{1'716'373};
  hm.platform.waitUntil(toneEnd);
  EXPECT_EQ(hm.platform.clock(), toneEnd);
  hm.platform.waitUntil(1ms);
  EXPECT_EQ(hm.platform.clock(), toneEnd);
  EXPECT_EQ(hm.platform.now(), toneEnd);
}

// The wait ends 1 ms after the shared due time, so all three events fall inside it. Scheduled
// order decides: position 2 overwrites 1, and 'x' is queued before 'y'.
TEST_F(HeadlessTime, EventsAtOneTimeKeepTheirOrder) {
  hm.platform.scheduleStick(100ms, 1, 1);
  hm.platform.scheduleText(100ms, "xy");
  hm.platform.scheduleStick(100ms, 2, 2);
  hm.platform.waitUntil(101ms);
  EXPECT_EQ(hm.platform.sampleStick()[0], 2);
  EXPECT_EQ(hm.machine.keys.take()->character, 'x');
  EXPECT_EQ(hm.machine.keys.take()->character, 'y');
}

// The read goes from 0 to 500 ms and delivers the stick at 100 ms and the dump at 200 ms on its
// way. Unlike a timed wait, it also delivers what shares the instant it stops at, even the dump
// scheduled after the key; 501 ms stays pending.
TEST_F(HeadlessTime, AKeyReadMovesTheClockToTheNextKey) {
  hm.platform.scheduleStick(100ms, 5, 6);
  hm.platform.scheduleEvent(200ms, dumpEvent(run::ScriptEvent::Kind::Vram, file("before.bin")));
  hm.platform.scheduleText(500ms, "q");
  hm.platform.scheduleEvent(500ms, dumpEvent(run::ScriptEvent::Kind::Vram, file("same_instant.bin")));
  hm.platform.scheduleEvent(501ms, dumpEvent(run::ScriptEvent::Kind::Vram, file("later.bin")));
  hm.platform.waitForKey();
  EXPECT_EQ(hm.platform.clock(), 500ms);
  EXPECT_EQ(hm.machine.keys.take()->character, 'q');
  EXPECT_EQ(hm.platform.sampleStick()[0], 5);
  EXPECT_TRUE(std::filesystem::exists(file("before.bin")));
  EXPECT_TRUE(std::filesystem::exists(file("same_instant.bin")));
  EXPECT_FALSE(std::filesystem::exists(file("later.bin")));
}

TEST_F(HeadlessTime, AKeyReadWithAKeyWaitingDoesNotMoveTheClock) {
  hm.platform.scheduleText(0ms, "a");
  hm.platform.scheduleText(900ms, "b");
  // The call first delivers 'a', due at 0 ms, which satisfies the read at once; 'b' at 900 ms is
  // not fetched.
  hm.platform.waitForKey();
  EXPECT_EQ(hm.platform.clock(), 0ms);
}

TEST_F(HeadlessTime, AKeyReadWithNoKeyLeftDeliversTheRestAndCutsTheRun) {
  hm.platform.scheduleText(10ms, "a");
  hm.platform.scheduleStick(700ms, 9, 9);
  hm.platform.scheduleEvent(900ms, dumpEvent(run::ScriptEvent::Kind::Text, file("last.txt")));
  hm.platform.waitForKey();
  // Empties the queue, so the next read has to look for a further key and finds none in the
  // script.
  hm.machine.keys.take();
  try {
    hm.platform.waitForKey();
    ADD_FAILURE() << "the key read returned";
  } catch (const Interruption& cut) {
    EXPECT_EQ(cut.how, ExitStatus::Cut);
  }
  // The clock stops at the last event of the script, the dump at 900 ms, which was written before
  // the cut.
  EXPECT_EQ(hm.platform.clock(), 900ms);
  EXPECT_TRUE(std::filesystem::exists(file("last.txt")));
  EXPECT_EQ(hm.platform.cutBy(), ExitStatus::Cut);
  // A read loop that tries again is cut again rather than spinning.
  EXPECT_THROW(hm.platform.waitForKey(), Interruption);
}

// The close at 50 ms leaves the wait by an exception, so the clock stays at 50 ms instead of
// reaching 100 ms. The dump at 60 ms is then lost for good, even to the later wait and finish().
TEST_F(HeadlessTime, CloseCutsTheRunAndNothingAfterItIsDelivered) {
  hm.platform.scheduleEvent(50ms, closeEvent());
  hm.platform.scheduleEvent(60ms, dumpEvent(run::ScriptEvent::Kind::Vram, file("after.bin")));
  try {
    hm.platform.waitUntil(100ms);
    ADD_FAILURE() << "the wait ran through the close";
  } catch (const Interruption& cut) {
    EXPECT_EQ(cut.how, ExitStatus::Cut);
  }
  EXPECT_EQ(hm.platform.clock(), 50ms);
  // endProgram's own calls after the cut run undisturbed.
  hm.platform.waitUntil(100ms);
  hm.platform.finish();
  EXPECT_FALSE(std::filesystem::exists(file("after.bin")));
  EXPECT_EQ(hm.platform.cutBy(), ExitStatus::Cut);
}

TEST_F(HeadlessTime, AnUnwritableDumpCutsTheRunAsBadInput) {
  // The folder is not created, so the file cannot be opened. The path must appear both in the
  // exception's reason and in cutReason(), which keeps it after the exception is gone.
  const auto path = file("no_such_folder") / "out.bin";
  hm.platform.scheduleEvent(5ms, dumpEvent(run::ScriptEvent::Kind::Png, path));
  try {
    hm.platform.waitUntil(10ms);
    ADD_FAILURE() << "the dump failure was not reported";
  } catch (const Interruption& cut) {
    EXPECT_EQ(cut.how, ExitStatus::BadInput);
    EXPECT_NE(cut.reason.find(path.string()), std::string::npos) << cut.reason;
  }
  EXPECT_NE(hm.platform.cutReason().find("out.bin"), std::string::npos);
}

TEST_F(HeadlessTime, TheEndDeliversWhatIsDueThenIgnoresTheRest) {
  hm.platform.waitUntil(40ms);
  hm.platform.scheduleEvent(40ms, dumpEvent(run::ScriptEvent::Kind::Vram, file("at_end.bin")));
  hm.platform.scheduleEvent(41ms, dumpEvent(run::ScriptEvent::Kind::Vram, file("after_end.bin")));
  hm.platform.finish();
  hm.platform.waitUntil(100ms);
  // No key is left, which would cut a running program; after finish() the read simply returns, and
  // cutBy() stays empty, as for a run that ended by itself.
  hm.platform.waitForKey();
  EXPECT_TRUE(std::filesystem::exists(file("at_end.bin")));
  EXPECT_FALSE(std::filesystem::exists(file("after_end.bin")));
  EXPECT_FALSE(hm.platform.cutBy().has_value());
}

TEST_F(HeadlessTime, ACloseAtTheInstantOfTheEndIsKept) {
  hm.platform.scheduleEvent(0ms, closeEvent());
  // finish() delivers the close due at 0 ms and records the cut, but does not throw as a wait
  // would.
  hm.platform.finish();
  EXPECT_EQ(hm.platform.cutBy(), ExitStatus::Cut);
}

// The signals are blocked as main blocks them, so each stays pending until the platform looks.
TEST(HeadlessStopSignals, EachPendingStopSignalCutsTheRun) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    // A new machine for each signal, since a cut stays recorded in its platform and would spoil
    // the next round.
    HeadlessMachine hm;
    sigset_t stop, old;
    sigemptyset(&stop);
    sigaddset(&stop, signal);
    // Must come before raise(): an unblocked stop signal would end the test process by its default
    // action.
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &stop, &old), 0);
    ASSERT_EQ(raise(signal), 0);
    EXPECT_THROW(hm.platform.waitUntil(10ms), Interruption);
    EXPECT_EQ(hm.platform.cutBy(), ExitStatus::Cut);
    EXPECT_EQ(hm.platform.cutReason(), "stopped by a signal");
    const timespec none{0, 0};
    // The platform notices the signal without consuming it, so it is still pending here. It has to
    // be taken, with a zero timeout, before the old mask returns; otherwise unblocking would
    // deliver it and end the process.
    EXPECT_EQ(sigtimedwait(&stop, nullptr, &none), signal);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
}

TEST(HeadlessTimeOfDay, StartsAtTheGivenClockAndAdvancesWithVirtualTime) {
  struct Case {
    TimeOfDay start;
    Nanos after;
    TimeOfDay expected;
  };
  // Sums are cut down to whole hundredths, not rounded: 12:34:56.78 plus 1234 ms is 12:34:58.014,
  // giving hundredths 1, and plus 9 ms is 56.789 s, which stays at 78. Ten milliseconds after
  // 23:59:59.99 the time wraps to midnight.
  const Case cases[] = {
      {{0, 0, 0, 0}, 0ms, {0, 0, 0, 0}},
      {{12, 34, 56, 78}, 1234ms, {12, 34, 58, 1}},
      {{12, 34, 56, 78}, 9ms, {12, 34, 56, 78}},
      {{12, 34, 56, 78}, 10ms, {12, 34, 56, 79}},
      {{23, 59, 59, 99}, 10ms, {0, 0, 0, 0}},
      {{7, 0, 0, 0}, std::chrono::hours(1) + 1ms, {8, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after.count());
    HeadlessMachine hm(HeadlessOptions{c.start, StartupDisplay::Colour, {}});
    hm.platform.waitUntil(c.after);
    const auto t = hm.platform.timeOfDay();
    EXPECT_EQ(t.hours, c.expected.hours);
    EXPECT_EQ(t.minutes, c.expected.minutes);
    EXPECT_EQ(t.seconds, c.expected.seconds);
    EXPECT_EQ(t.hundredths, c.expected.hundredths);
  }
}

// A script passed in the options behaves like events scheduled later: the key read stops at 100 ms
// with 'z', and the wait for 1 s is cut by the close at 200 ms.
TEST(HeadlessScript, DeliversTheScriptGivenAtConstruction) {
  std::vector<run::ScriptEvent> script(2);
  script[0].at = std::chrono::milliseconds(100);
  script[0].kind = run::ScriptEvent::Kind::Characters;
  script[0].characters = "z";
  script[1].at = std::chrono::milliseconds(200);
  script[1].kind = run::ScriptEvent::Kind::Close;
  HeadlessMachine hm(HeadlessOptions{{}, StartupDisplay::Colour, script});
  hm.platform.waitForKey();
  EXPECT_EQ(hm.platform.clock(), 100ms);
  EXPECT_EQ(hm.machine.keys.take()->character, 'z');
  EXPECT_THROW(hm.platform.waitUntil(1s), Interruption);
  EXPECT_EQ(hm.platform.clock(), 200ms);
}

}  // namespace
}  // namespace leaper::platform::headless
