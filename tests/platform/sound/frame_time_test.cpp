// Frames and time at a rate, both ways: exact at the boundaries between frames, the time of a frame leading back to
// that frame, and no overflow over a run of days at a high rate.
#include "platform/sound/frame_time.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace leaper::platform::sound {
namespace {

using Nanos = std::chrono::nanoseconds;
using namespace std::chrono_literals;

TEST(FrameTime, SpansCountWholeFramesDownAndFramesCoveringThemUp) {
  struct Case {
    Nanos span;
    int rate;
    std::int64_t within;
    std::int64_t covering;
  };
  // At 48 kHz a frame lasts 20,833.3 ns.
  for (const Case& c :
       {Case{0ns, 48000, 0, 0}, Case{20833ns, 48000, 0, 1}, Case{20834ns, 48000, 1, 2}, Case{1s, 48000, 48000, 48000},
        Case{1s + 1ns, 48000, 48000, 48001}, Case{10ms, 44100, 441, 441}, Case{10ms - 1ns, 44100, 440, 441},
        Case{100h, 192000, 100LL * 3600 * 192000, 100LL * 3600 * 192000}}) {
    SCOPED_TRACE(std::to_string(c.span.count()) + " ns at " + std::to_string(c.rate));
    EXPECT_EQ(framesWithin(c.span, c.rate), c.within);
    EXPECT_EQ(framesCovering(c.span, c.rate), c.covering);
  }
  // A span before zero needs no frames.
  EXPECT_EQ(framesCovering(-5ms, 48000), 0);
}

TEST(FrameTime, TheTimeOfAFrameIsCoveredByExactlyThatManyFrames) {
  for (const int rate : {8000, 22050, 44100, 48000, 96000, 192000}) {
    for (const std::int64_t frames :
         {std::int64_t{1}, std::int64_t{2}, std::int64_t{255}, std::int64_t{rate - 1}, std::int64_t{rate},
          std::int64_t{rate} * 3 + 7, std::int64_t{rate} * 86400 * 5 + 1}) {
      SCOPED_TRACE(std::to_string(frames) + " frames at " + std::to_string(rate));
      const Nanos time = framesToNanos(frames, rate);
      EXPECT_EQ(framesCovering(time, rate), frames);
      EXPECT_LE(framesWithin(time, rate), frames);
      EXPECT_GE(framesWithin(time, rate), frames - 1);
    }
  }
}

}  // namespace
}  // namespace leaper::platform::sound
