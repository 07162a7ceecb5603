// The synthesis: one second of audio for a long tone, for the fastest notes at the top octave, and one audio
// callback's block at the end of a long run's history.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "platform/headless/headless_platform.hpp"
#include "platform/files/posix_file_system.hpp"
#include "machine/machine.hpp"
#include "machine/sound/music_string.hpp"
#include "machine/sound/tone_timeline.hpp"

namespace {

using leaper::machine::Nanos;
using leaper::sound::ToneTimeline;
using namespace std::chrono_literals;

constexpr int kRate = 48000;

void renderSecond(benchmark::State& state, const ToneTimeline& timeline) {
  std::vector<float> out(kRate);
  for (auto _ : state) {
    timeline.render(0ns, kRate, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kRate);
}

void BM_RenderSecondOfOneTone(benchmark::State& state) {
  ToneTimeline timeline;
  timeline.add({0ns, 2s, 440});
  renderSecond(state, timeline);
}
BENCHMARK(BM_RenderSecondOfOneTone)->Unit(benchmark::kMicrosecond);

void BM_RenderSecondOfFastHighNotes(benchmark::State& state) {
  leaper::machine::Devices devices;
  leaper::platform::files::PosixFileSystem fileSystem;
  leaper::platform::headless::HeadlessPlatform platform{devices};
  leaper::machine::Machine m{platform, devices, fileSystem};
  leaper::sound::playMusic(m, "MBT255L64O6");
  for (int i = 0; i < 8; ++i) leaper::sound::playMusic(m, "CDEFGAB");
  renderSecond(state, m.sound.timeline);
}
BENCHMARK(BM_RenderSecondOfFastHighNotes)->Unit(benchmark::kMicrosecond);

// An hour of clicks and hops behind the playing position; one 10 ms block as an audio callback asks for it.
void BM_RenderBlockAfterLongHistory(benchmark::State& state) {
  ToneTimeline timeline;
  Nanos at{0};
  for (int i = 0; i < 20000; ++i) {
    timeline.add({at, at + 5ms, 300});
    timeline.add({at + 5ms, at + 32ms, 400});
    timeline.add({at + 32ms, at + 87ms, 600});
    at += 180ms;
  }
  std::vector<float> out(480);
  Nanos cursor = at / 2;
  for (auto _ : state) {
    timeline.render(cursor, kRate, out);
    benchmark::DoNotOptimize(out.data());
    cursor += 10ms;
  }
}
BENCHMARK(BM_RenderBlockAfterLongHistory)->Unit(benchmark::kMicrosecond);

}  // namespace
