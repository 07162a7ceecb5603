// The span of time the timeline's changes touched since its reader last took it: what an output that renders
// ahead must render again, and nothing when nothing audible changed.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "machine/sound/tone_timeline.hpp"

namespace leaper::sound {
namespace {

using namespace std::chrono_literals;

struct ChangeCase {
  std::string name;
  std::function<void(ToneTimeline&)> change;  // made after a click (0-5 ms) and a 400 Hz tone (5-30 ms) were taken
  std::optional<ToneTimeline::Change> expected;
};

class ToneChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ToneChange, IsTheSpanTheChangesTouched) {
  ToneTimeline timeline;
  timeline.add({0ms, 5ms, 300});
  timeline.add({5ms, 30ms, 400});
  ASSERT_TRUE(timeline.takeChange());
  GetParam().change(timeline);
  const auto change = timeline.takeChange();
  ASSERT_EQ(change.has_value(), GetParam().expected.has_value());
  if (change) {
    EXPECT_EQ(change->from, GetParam().expected->from);
    EXPECT_EQ(change->to, GetParam().expected->to);
  }
  // Taken once: until the next change there is nothing more to render again.
  EXPECT_FALSE(timeline.takeChange());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ToneChange,
    ::testing::Values(
        ChangeCase{"NothingMadeNothingChanged", [](ToneTimeline&) {}, std::nullopt},
        ChangeCase{"AToneChainedToTheLast", [](ToneTimeline& line) { line.add({30ms, 85ms, 600}); },
                   ToneTimeline::Change{30ms, 85ms}},
        // Two adds before the reader looks: one span over both.
        ChangeCase{"TwoTonesAfterASilence",
                   [](ToneTimeline& line) {
                     line.add({100ms, 105ms, 300});
                     line.add({105ms, 160ms, 700});
                   },
                   ToneTimeline::Change{100ms, 160ms}},
        ChangeCase{"ACutInsideTheSoundingTone", [](ToneTimeline& line) { line.cutAt(12ms); },
                   ToneTimeline::Change{12ms, 30ms}},
        // A cut before tones that have not started takes them away too.
        ChangeCase{"ACutBeforeTonesToCome",
                   [](ToneTimeline& line) {
                     line.add({30ms, 85ms, 600});
                     ASSERT_TRUE(line.takeChange());
                     line.cutAt(20ms);
                   },
                   ToneTimeline::Change{20ms, 85ms}},
        ChangeCase{"ACutAfterEverythingEnded", [](ToneTimeline& line) { line.cutAt(40ms); }, std::nullopt}),
    [](const ::testing::TestParamInfo<ChangeCase>& p) { return p.param.name; });

}  // namespace
}  // namespace leaper::sound
