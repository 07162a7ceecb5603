// The run's sound as a WAV file: the timeline rendered from time 0, 48 kHz mono 16-bit PCM.
#include "platform/run/wav_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/sound/tone_timeline.hpp"
#include "platform/run/output_check.hpp"

namespace leaper::platform::run {
namespace {

constexpr int kSampleRate = 48000;
constexpr std::size_t kChunk = 4800;

void put16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

void put32(std::string& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

std::int16_t toPcm(float v) {
  const long s = std::lround(static_cast<double>(v) * 32767.0);
  return static_cast<std::int16_t>(std::clamp(s, -32768L, 32767L));
}

}  // namespace

std::optional<std::string> writeWavFile(const std::string& path, const leaper::sound::ToneTimeline& timeline, sound::Nanos end) {
  // Whole seconds and the rest apart, so that no length of run overflows the product.
  const std::int64_t ns = std::max<std::int64_t>(0, end.count());
  constexpr std::int64_t kSecond = 1000000000;
  const std::int64_t samples = ns / kSecond * kSampleRate + ns % kSecond * kSampleRate / kSecond;
  // The sizes in the header are 32-bit; a longer run cannot be written as one file.
  const std::int64_t dataBytes = samples * 2;
  constexpr std::int64_t kMaxDataBytes = std::numeric_limits<std::uint32_t>::max() - 36;
  if (dataBytes > kMaxDataBytes) {
    const std::int64_t minutes = kMaxDataBytes / 2 / kSampleRate / 60;
    return "the run is longer than the " + std::to_string(minutes / 60) + " hours " + std::to_string(minutes % 60) +
           " minutes a WAV file can hold";
  }

  std::unique_ptr<std::FILE, FileCloser> file(openOutputFile(path));
  if (!file) return std::strerror(errno);
  std::string header = "RIFF";
  put32(header, static_cast<std::uint32_t>(36 + dataBytes));
  header += "WAVEfmt ";
  put32(header, 16);
  put16(header, 1);  // PCM
  put16(header, 1);  // mono
  put32(header, kSampleRate);
  put32(header, kSampleRate * 2);
  put16(header, 2);
  put16(header, 16);
  header += "data";
  put32(header, static_cast<std::uint32_t>(dataBytes));
  if (std::fwrite(header.data(), 1, header.size(), file.get()) != header.size()) return std::strerror(errno);

  std::vector<float> block(kChunk);
  std::vector<char> bytes(kChunk * 2);
  for (std::int64_t first = 0; first < samples; first += static_cast<std::int64_t>(kChunk)) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(kChunk), samples - first));
    // Each block starts at its own exact sample time, so no rounding accumulates.
    const sound::Nanos at{first * 1000000000 / kSampleRate};
    timeline.render(at, kSampleRate, std::span<float>(block.data(), n));
    for (std::size_t i = 0; i < n; ++i) {
      const auto s = static_cast<std::uint16_t>(toPcm(block[i]));
      bytes[2 * i] = static_cast<char>(s & 0xFF);
      bytes[2 * i + 1] = static_cast<char>(s >> 8);
    }
    if (std::fwrite(bytes.data(), 1, 2 * n, file.get()) != 2 * n) return std::strerror(errno);
  }
  if (std::fclose(file.release()) != 0) return std::strerror(errno);
  return std::nullopt;
}

}  // namespace leaper::platform::run
