// The run's sound as a WAV file: the timeline rendered from time 0, 48 kHz mono 16-bit PCM.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <vector>

#include "screen/sound/tone_timeline.hpp"
#include "screen/sound/wav_file.hpp"

namespace leaper::screen {
namespace {

constexpr int kSampleRate = 48000;
constexpr std::size_t kChunk = 4800;

void put16(std::ofstream& out, std::uint16_t v) {
  const std::array<char, 2> b{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  out.write(b.data(), b.size());
}

void put32(std::ofstream& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

std::int16_t toPcm(float v) {
  const long s = std::lround(static_cast<double>(v) * 32767.0);
  return static_cast<std::int16_t>(std::clamp(s, -32768L, 32767L));
}

}  // namespace

bool writeWavFile(const std::string& path, const ToneTimeline& timeline, Nanos end) {
  const std::int64_t samples = std::max<std::int64_t>(0, end.count()) * kSampleRate / 1000000000;
  // The sizes in the header are 32-bit; a longer run cannot be written as one file.
  const std::int64_t dataBytes = samples * 2;
  if (dataBytes > std::numeric_limits<std::uint32_t>::max() - 36) return false;

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write("RIFF", 4);
  put32(out, static_cast<std::uint32_t>(36 + dataBytes));
  out.write("WAVEfmt ", 8);
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, kSampleRate);
  put32(out, kSampleRate * 2);
  put16(out, 2);
  put16(out, 16);
  out.write("data", 4);
  put32(out, static_cast<std::uint32_t>(dataBytes));

  std::vector<float> block(kChunk);
  std::vector<char> bytes(kChunk * 2);
  for (std::int64_t first = 0; first < samples; first += static_cast<std::int64_t>(kChunk)) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(kChunk), samples - first));
    // Each block starts at its own exact sample time, so no rounding accumulates.
    const Nanos at{first * 1000000000 / kSampleRate};
    timeline.render(at, kSampleRate, std::span<float>(block.data(), n));
    for (std::size_t i = 0; i < n; ++i) {
      const auto s = static_cast<std::uint16_t>(toPcm(block[i]));
      bytes[2 * i] = static_cast<char>(s & 0xFF);
      bytes[2 * i + 1] = static_cast<char>(s >> 8);
    }
    out.write(bytes.data(), static_cast<std::streamsize>(2 * n));
  }
  out.close();
  return !out.fail();
}

}  // namespace leaper::screen
