// The rules of a run's end on a fake platform whose primitives are a counter clock, a delivery and a sleep that
// the test scripts: a cut is raised once, after it no wait blocks, a key wait is cut again, and finishing
// delivers what is due without raising.
#include "platform/run/run_end.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform/run/cut_state.hpp"
#include "machine/input/key_queue.hpp"

namespace leaper::platform::run {
namespace {

using namespace std::chrono_literals;
using machine::ExitStatus;
using machine::Interruption;
using machine::Nanos;

struct FakePlatform : WaitPrimitives {
  Nanos t{0};
  int deliveries = 0;
  std::vector<std::optional<Nanos>> sleeps;
  std::vector<Nanos> skips;
  std::function<void()> onDeliver = [] {};
  // What a sleep does besides being counted: by default a timed sleep reaches its deadline.
  std::function<void(std::optional<Nanos>)> onSleep = [this](std::optional<Nanos> d) {
    if (d) t = *d;
  };

  Nanos clock() const override { return t; }
  void deliverDue() override {
    ++deliveries;
    onDeliver();
  }
  void sleepUntil(std::optional<Nanos> deadline) override {
    sleeps.push_back(deadline);
    onSleep(deadline);
  }
  void skipTo(Nanos deadline) override { skips.push_back(deadline); }
};

struct EndingRun {
  CutState cut;
  input::KeyQueue keys;
  FakePlatform platform;
  RunEnd end{cut, keys, platform};
};

int interruptions(const std::function<void()>& call) {
  try {
    call();
  } catch (const Interruption&) {
    return 1;
  }
  return 0;
}

TEST(RunEnd, AWaitDeliversSleepsToItsDeadlineAndLeavesWhatFallsDueThereForTheNextCall) {
  EndingRun run;
  run.end.waitUntil(100ms);
  EXPECT_EQ(run.platform.sleeps, (std::vector<std::optional<Nanos>>{Nanos{100ms}}));
  EXPECT_EQ(run.platform.deliveries, 1);  // before the sleep, not after it reached the deadline
  EXPECT_EQ(run.platform.t, 100ms);
  run.end.waitUntil(50ms);  // already passed: delivers and returns
  EXPECT_EQ(run.platform.sleeps.size(), 1U);
}

TEST(RunEnd, AWaitWokenEarlyDeliversAndSleepsOnToItsDeadline) {
  EndingRun run;
  run.platform.onSleep = [&](std::optional<Nanos>) { run.platform.t += 30ms; };
  run.end.waitUntil(100ms);
  EXPECT_EQ(run.platform.sleeps.size(), 4U);  // woken at 30, 60 and 90, then past the deadline
  EXPECT_EQ(run.platform.deliveries, 4);
}

// A cut comes from a delivery (a scripted `close`, an unwritable dump), during a sleep (the window closed) or
// before the call (a signal); each kind of call throws it once, the first time it looks.
TEST(RunEnd, ACutIsRaisedOnceWhereverItComesFrom) {
  struct Case {
    const char* name;
    std::function<void(EndingRun&)> arrange;
    std::function<void(RunEnd&)> call;
  };
  const auto cutNow = [](EndingRun& r) { r.cut.cut(ExitStatus::Cut, "stopped by a signal"); };
  const Case cases[] = {
      {"before a wait", cutNow, [](RunEnd& e) { e.waitUntil(1s); }},
      {"before a poll", cutNow, [](RunEnd& e) { e.poll(); }},
      {"before a key wait", cutNow, [](RunEnd& e) { e.waitForKey(); }},
      {"by a delivery", [](EndingRun& r) { r.platform.onDeliver = [&r] { r.cut.cut(ExitStatus::BadInput, "dump"); }; },
       [](RunEnd& e) { e.poll(); }},
      {"during a sleep", [](EndingRun& r) { r.platform.onSleep = [&r](auto) { r.cut.cut(ExitStatus::Cut, "closed"); }; },
       [](RunEnd& e) { e.waitUntil(1s); }},
      {"during a key wait", [](EndingRun& r) { r.platform.onSleep = [&r](auto) { r.cut.cut(ExitStatus::Cut, "closed"); }; },
       [](RunEnd& e) { e.waitForKey(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EndingRun run;
    c.arrange(run);
    EXPECT_EQ(interruptions([&] { c.call(run.end); }), 1);
    // Unwinding: later waits and polls neither throw nor block; a virtual clock still moves on.
    const auto sleeps = run.platform.sleeps.size();
    EXPECT_EQ(interruptions([&] { run.end.waitUntil(run.platform.t + 1h); }), 0);
    EXPECT_EQ(interruptions([&] { run.end.poll(); }), 0);
    EXPECT_EQ(run.platform.sleeps.size(), sleeps);
    EXPECT_EQ(run.platform.skips.size(), 1U);
  }
}

TEST(RunEnd, AKeyWaitAfterACutIsCutAgainEveryTime) {
  EndingRun run;
  run.cut.cut(ExitStatus::Cut, "the window was closed");
  int cut = 0;
  for (int i = 0; i < 3; ++i) cut += interruptions([&] { run.end.waitForKey(); });
  EXPECT_EQ(cut, 3);
  EXPECT_TRUE(run.platform.sleeps.empty());
}

TEST(RunEnd, AKeyWaitSleepsUntilAKeystrokeIsWaiting) {
  EndingRun run;
  int woken = 0;
  run.platform.onSleep = [&](std::optional<Nanos> d) {
    EXPECT_FALSE(d.has_value());
    if (++woken == 2) run.keys.type('K');
  };
  run.end.waitForKey();
  EXPECT_EQ(woken, 2);
  EXPECT_FALSE(run.keys.empty());
  run.end.waitForKey();  // a key is waiting: no sleep
  EXPECT_EQ(woken, 2);
}

TEST(RunEnd, FinishDeliversWhatIsDueKeepsItsCutAndEndsTheWaits) {
  EndingRun run;
  run.platform.onDeliver = [&] { run.cut.cut(ExitStatus::BadInput, "cannot write the dump x.vram"); };
  EXPECT_EQ(interruptions([&] { run.end.finish(); }), 0);
  EXPECT_TRUE(run.end.ended());
  EXPECT_EQ(run.platform.deliveries, 1);
  EXPECT_EQ(run.cut.how(), ExitStatus::BadInput);
  EXPECT_EQ(interruptions([&] { run.end.waitUntil(1h); }), 0);
  EXPECT_EQ(interruptions([&] { run.end.waitForKey(); }), 0);
  EXPECT_EQ(interruptions([&] { run.end.poll(); }), 0);
  EXPECT_EQ(run.platform.deliveries, 1);
  EXPECT_TRUE(run.platform.sleeps.empty());
}

TEST(RunEnd, FinishAfterASeenCutDeliversNothing) {
  EndingRun run;
  run.cut.cut(ExitStatus::Cut, "closed by the script");
  EXPECT_EQ(interruptions([&] { run.end.poll(); }), 1);
  const int deliveries = run.platform.deliveries;
  run.end.finish();
  EXPECT_EQ(run.platform.deliveries, deliveries);
}

}  // namespace
}  // namespace leaper::platform::run
