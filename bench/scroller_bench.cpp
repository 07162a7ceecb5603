// The lane scroller beside the least data movement any rotation of the lanes needs, and the frog's draw string.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "game/playfield.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/files/posix_file_system.hpp"
#include "machine/machine.hpp"
#include "machine/video/draw_string.hpp"
#include "machine/video/graphics.hpp"
#include "scroller/lane_scroller.hpp"

namespace {

using leaper::video::VideoMemory;

VideoMemory filledPlayfield() {
  std::mt19937 random(7);
  VideoMemory vram{};
  for (auto& byte : vram) byte = static_cast<std::uint8_t>(random());
  return vram;
}

constexpr std::size_t kField = 64;

// One scan line rotated by a fixed number of words: the words that wrap go through a small buffer, the rest move
// with one memmove, so every one of the line's 64 bytes is moved exactly once. The sizes are constants so that the
// compiler can do its best with them.
template <std::size_t Words, bool Right>
void rotateLine(std::uint8_t* line) {
  constexpr std::size_t wrap = 2 * Words;
  std::uint8_t buffer[wrap];
  if constexpr (Right) {
    std::memcpy(buffer, line + kField - wrap, wrap);
    std::memmove(line + wrap, line, kField - wrap);
    std::memcpy(line, buffer, wrap);
  } else {
    std::memcpy(buffer, line, wrap);
    std::memmove(line, line + wrap, kField - wrap);
    std::memcpy(line + kField - wrap, buffer, wrap);
  }
}

// Each of the 132 scan lines of the eleven lanes (the median's included) rotated once by its lane's speed, one
// word for the median: the least data movement any rotation of the lanes needs.
void memmoveLanes(VideoMemory& vram) {
  for (std::size_t lane = 0; lane < leaper::scroller::kSpeedTable.size(); ++lane) {
    const int speed = leaper::scroller::kSpeedTable[lane];
    for (std::size_t y = 34 + 12 * lane; y < 46 + 12 * lane; ++y) {
      std::uint8_t* line = vram.data() + leaper::video::pixelOffset(0, static_cast<int>(y));
      switch (speed) {
        case 2: rotateLine<2, true>(line); break;
        case -2: rotateLine<2, false>(line); break;
        case -1: rotateLine<1, false>(line); break;
        default: rotateLine<1, true>(line); break;
      }
    }
  }
}

template <class Rotation>
double secondsPerRun(Rotation rotate, VideoMemory& vram, int runs) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) {
    rotate(vram);
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

void BM_scrollLanes(benchmark::State& state) {
  auto vram = filledPlayfield();
  for (auto _ : state) {
    leaper::scroller::scrollLanes(vram);
    benchmark::DoNotOptimize(vram.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_scrollLanes);

void BM_memmoveLanes(benchmark::State& state) {
  auto vram = filledPlayfield();
  for (auto _ : state) {
    memmoveLanes(vram);
    benchmark::DoNotOptimize(vram.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_memmoveLanes);

// Both in one run, interleaved in rounds so that a change of clock speed falls on both alike; the counter
// "ratio" is scrollLanes' time over memmoveLanes' (the goal is at most 1.5).
void BM_scrollLanesOverMemmoveLanes(benchmark::State& state) {
  auto vram = filledPlayfield();
  constexpr int kRuns = 2000;
  double scroll = 0;
  double copy = 0;
  for (auto _ : state) {
    scroll += secondsPerRun([](VideoMemory& v) { leaper::scroller::scrollLanes(v); }, vram, kRuns);
    copy += secondsPerRun(memmoveLanes, vram, kRuns);
  }
  state.counters["ratio"] = scroll / copy;
  state.counters["scroll_ns"] = 1e9 * scroll / static_cast<double>(state.iterations());
  state.counters["memmove_ns"] = 1e9 * copy / static_cast<double>(state.iterations());
}
BENCHMARK(BM_scrollLanesOverMemmoveLanes)->Iterations(200);

void BM_drawStringFrog(benchmark::State& state) {
  leaper::machine::Devices devices;
  leaper::platform::files::PosixFileSystem fileSystem;
  leaper::platform::headless::HeadlessPlatform platform{devices};
  leaper::machine::Machine m{platform, devices, fileSystem};
  leaper::video::setScreenMode(m, leaper::video::ScreenMode::Graphics);
  for (auto _ : state) {
    m.graphics.pointX = 126;
    m.graphics.pointY = 167;
    leaper::video::drawString(m, leaper::game::frogShape);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_drawStringFrog);

}  // namespace
