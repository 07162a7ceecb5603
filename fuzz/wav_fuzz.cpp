// Fuzzes the WAV writer with random tone timelines of up to half a second: each four bytes are one entry (a gap, a
// length and a frequency); the file is always written, its header agrees with its size, and a second write of the
// same timeline gives the same bytes.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "machine/sound/tone_timeline.hpp"
#include "platform/run/wav_file.hpp"

#include "scratch_folder.hpp"

namespace {

using leaper::sound::Nanos;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t le32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + i])) << (8 * i);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  leaper::fuzzing::enterScratchFolder();
  const std::string path = "run.wav";
  if (size < 2 || size > 400) return 0;
  leaper::sound::ToneTimeline timeline;
  Nanos at{0};
  for (std::size_t i = 2; i + 4 <= size; i += 4) {
    at += std::chrono::microseconds(data[i] * 100);
    const Nanos length = std::chrono::microseconds((data[i + 1] + 1) * 200);
    const int frequency = data[i + 2] < 16 ? 0 : 37 + (data[i + 2] << 8 | data[i + 3]) % 32731;
    timeline.add({at, at + length, frequency});
    at += length;
  }
  const Nanos end = std::chrono::milliseconds((data[0] << 8 | data[1]) % 501);
  if (timeline.lastEnd() > end) timeline.cutAt(end);
  if (leaper::platform::run::writeWavFile(path, timeline, end)) __builtin_trap();
  const std::string bytes = readAll(path);
  const std::size_t samples = static_cast<std::size_t>(end.count() * 48000 / 1'000'000'000);
  if (bytes.size() != 44 + 2 * samples) __builtin_trap();
  if (bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0 || bytes.compare(36, 4, "data") != 0)
    __builtin_trap();
  if (le32(bytes, 4) != bytes.size() - 8 || le32(bytes, 40) != 2 * samples) __builtin_trap();
  if (leaper::platform::run::writeWavFile(path, timeline, end) || readAll(path) != bytes) __builtin_trap();
  return 0;
}
