// The run's sound as a WAV file: the header, and a tone's pitch and length measured back from the samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/run/wav_file.hpp"
#include "support/headless_machine.hpp"
#include "support/scratch_directory.hpp"

namespace leaper::platform::run {
namespace {

using leaper::testing::HeadlessMachine;
using machine::Nanos;
using leaper::sound::ToneTimeline;
using leaper::sound::playTone;
using namespace std::chrono_literals;

std::vector<unsigned char> readFile(const std::filesystem::path& path) {
  const std::string bytes = testing::fileBytes(path);
  return {bytes.begin(), bytes.end()};
}

std::uint32_t le32(const std::vector<unsigned char>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t le16(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

TEST(WavFile, ToneMeasuredFromTheSamples) {
  HeadlessMachine hm;
  hm.platform.waitUntil(100ms);
  playTone(hm.machine, 1000, 18.2);  // 582 units: 0.998957 s
  const testing::ScratchFolder scratch;
  const std::string path = (scratch / "tone.wav").string();
  ASSERT_EQ(writeWavFile(path, hm.machine.sound.timeline, 1200ms), std::nullopt);

  const auto b = readFile(path);
  ASSERT_EQ(b.size(), 44U + 2U * 57600U);
  EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
  EXPECT_EQ(le32(b, 4), b.size() - 8);
  EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(le16(b, 20), 1);  // PCM
  EXPECT_EQ(le16(b, 22), 1);  // mono
  EXPECT_EQ(le32(b, 24), 48000U);
  EXPECT_EQ(le16(b, 34), 16);
  EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
  EXPECT_EQ(le32(b, 40), 2U * 57600U);

  std::vector<std::int16_t> s(57600);
  std::memcpy(s.data(), b.data() + 44, 2 * s.size());
  std::size_t first = s.size();
  std::size_t last = 0;
  std::vector<std::size_t> changes;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Loud samples only: the smoothing rings faintly a few samples either side of each step.
    if (s[i] > 8192 || s[i] < -8192) {
      first = std::min(first, i);
      last = i;
    }
  }
  for (std::size_t i = first + 1; i <= last; ++i)
    if ((s[i - 1] < 0) != (s[i] < 0)) changes.push_back(i);
  // The tone from 0.1 s for 582 units, give or take a sample at each end.
  EXPECT_NEAR(static_cast<double>(first), 4800.0, 1.0);
  EXPECT_NEAR(static_cast<double>(last - first + 1), 0.998957 * 48000, 2.0);
  ASSERT_GT(changes.size(), 100U);
  const double hertz = static_cast<double>(changes.size() - 1) / 2.0 /
                       (static_cast<double>(changes.back() - changes.front()) / 48000.0);
  EXPECT_NEAR(hertz, 1193180.0 / 1193.0, 0.5);
  // Full level is about half the range.
  std::vector<int> levels;
  for (std::size_t i = first; i <= last; ++i) levels.push_back(s[i] < 0 ? -s[i] : s[i]);
  std::nth_element(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 2), levels.end());
  EXPECT_NEAR(levels[levels.size() / 2], 16384, 200);
}

// A file that cannot be written comes back with the reason, for the message at the end of the run.
TEST(WavFile, AFileThatCannotBeWrittenSaysWhy) {
  ToneTimeline t;
  const testing::ScratchFolder scratch;
  struct Case {
    std::string path;
    Nanos end;
    std::string why;
  };
  // The header's sizes are 32-bit: 2^31 - 19 samples at most, 44739.24 s.
  const Case cases[] = {
      {(scratch / "no-such-folder/x.wav").string(), 1s, std::strerror(ENOENT)},
      {"/dev/full", 1s, std::strerror(ENOSPC)},
      {(scratch / "long.wav").string(), 44740s, "the run is longer than the 12 hours 25 minutes a WAV file can hold"},
      // Long enough that the samples times the rate would pass 64 bits in nanoseconds.
      {(scratch / "long.wav").string(), 54h, "the run is longer than the 12 hours 25 minutes a WAV file can hold"},
      {(scratch / "long.wav").string(), Nanos::max(), "the run is longer than the 12 hours 25 minutes a WAV file can hold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(writeWavFile(c.path, t, c.end).value_or("written"), c.why);
  }
  EXPECT_EQ(writeWavFile((scratch / "long.wav").string(), t, 0s), std::nullopt);
}

TEST(WavFile, EmptyRunIsAValidEmptyFile) {
  ToneTimeline t;
  const testing::ScratchFolder scratch;
  const std::string path = (scratch / "empty.wav").string();
  ASSERT_EQ(writeWavFile(path, t, 0ns), std::nullopt);
  const auto b = readFile(path);
  ASSERT_EQ(b.size(), 44U);
  EXPECT_EQ(le32(b, 40), 0U);
}

}  // namespace
}  // namespace leaper::platform::run
