// The window's own work per frame without a window: converting the screen, scaling it to the window's size
// (whole, or only the rows that changed) and, on the game thread, watching each edit for states taken back at
// once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/live/flash_keeper.hpp"
#include "platform/window/picture_scaler.hpp"
#include "platform/live/picture.hpp"
#include "machine/video/video_memory.hpp"

namespace {

using leaper::platform::live::PictureConverter;
using leaper::platform::window::PictureScaler;
using leaper::platform::live::Size;

leaper::video::Frame playfield() {
  leaper::video::Frame frame;
  frame.mode = leaper::video::ScreenMode::Graphics;
  for (std::size_t i = 0; i < frame.vram.size(); ++i) frame.vram[i] = static_cast<std::uint8_t>(i * 37 % 251);
  return frame;
}

// Arguments: target width and height; whether every row changes (1) or rows 8-170; each changed row changes whole.
void BM_ConvertAndScale(benchmark::State& state) {
  const Size target{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
  const bool everyRow = state.range(2) != 0;
  PictureConverter converter;
  PictureScaler scaler;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(target.width) * static_cast<std::size_t>(target.height));
  leaper::video::Frame frame = playfield();
  const auto& first = converter.convert(frame);
  scaler.draw(first.data(), converter.size(), converter.changes(), target, out.data(), target.width, true);
  std::uint8_t shift = 0;
  for (auto _ : state) {
    ++shift;
    for (int y = everyRow ? 0 : 8; y < (everyRow ? 200 : 171); ++y)
      for (int x = 0; x < 320; x += 4)
        frame.vram[leaper::video::pixelOffset(x, y)] = static_cast<std::uint8_t>(shift + y + x);
    const auto& pixels = converter.convert(frame);
    benchmark::DoNotOptimize(
        scaler.draw(pixels.data(), converter.size(), converter.changes(), target, out.data(), target.width, false));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ConvertAndScale)
    ->Args({1280, 960, 1})   // the window under a 1080-line desktop: 4 x 4.8, sharp bilinear
    ->Args({1600, 1200, 1})  // the exact 5 x 6
    ->Args({1440, 1080, 1})  // full screen at 1920 x 1080: 4.5 x 5.4
    ->Args({1280, 960, 0})
    ->Unit(benchmark::kMicrosecond);

// As the lanes move: in each line of rows 8-170, three cars of 8 bytes (32 pixels) move on by a byte.
void BM_LanesMove(benchmark::State& state) {
  const Size target{1280, 960};
  PictureConverter converter;
  PictureScaler scaler;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(target.width) * static_cast<std::size_t>(target.height));
  leaper::video::Frame frame;
  frame.mode = leaper::video::ScreenMode::Graphics;
  const auto place = [&](int step) {
    for (int y = 8; y < 171; ++y) {
      std::uint8_t* line = frame.vram.data() + leaper::video::pixelOffset(0, y);
      std::fill_n(line, 80, std::uint8_t{0});
      for (int car = 0; car < 3; ++car)
        for (int b = 0; b < 8; ++b) line[(y / 16 * 7 + car * 26 + step + b) % 80] = 0x55;
    }
  };
  place(0);
  const auto& first = converter.convert(frame);
  scaler.draw(first.data(), converter.size(), converter.changes(), target, out.data(), target.width, true);
  int step = 0;
  for (auto _ : state) {
    place(++step);
    const auto& pixels = converter.convert(frame);
    benchmark::DoNotOptimize(
        scaler.draw(pixels.data(), converter.size(), converter.changes(), target, out.data(), target.width, false));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LanesMove)->Unit(benchmark::kMicrosecond);

void BM_UnchangedFrame(benchmark::State& state) {
  PictureConverter converter;
  PictureScaler scaler;
  const Size target{1280, 960};
  std::vector<std::uint32_t> out(static_cast<std::size_t>(target.width) * static_cast<std::size_t>(target.height));
  const leaper::video::Frame frame = playfield();
  for (auto _ : state) {
    const auto& pixels = converter.convert(frame);
    benchmark::DoNotOptimize(
        scaler.draw(pixels.data(), converter.size(), converter.changes(), target, out.data(), target.width, false));
  }
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMicrosecond);

// What watching costs the game thread per edit of the graphics screen.
void BM_WatchedEdit(benchmark::State& state) {
  leaper::platform::live::FlashKeeper keeper(leaper::video::blankFrame(), [] { return leaper::machine::Nanos{0}; });
  leaper::video::Display display(&keeper);
  display.edit([](leaper::video::Frame& f) { f.mode = leaper::video::ScreenMode::Graphics; });
  std::uint8_t value = 0;
  std::size_t edits = 0;
  for (auto _ : state) {
    display.edit([&](leaper::video::Frame& f) { f.vram[100] = ++value; });
    if (++edits % 32 == 0) keeper.instantEnds();
  }
}
BENCHMARK(BM_WatchedEdit);

// The same for an edit that moves the lanes: a byte in each of the lanes' lines changes.
void BM_WatchedLaneMove(benchmark::State& state) {
  leaper::platform::live::FlashKeeper keeper(leaper::video::blankFrame(), [] { return leaper::machine::Nanos{0}; });
  leaper::video::Display display(&keeper);
  display.edit([](leaper::video::Frame& f) { f.mode = leaper::video::ScreenMode::Graphics; });
  std::uint8_t value = 0;
  for (auto _ : state) {
    ++value;
    display.edit([&](leaper::video::Frame& f) {
      for (int y = 8; y < 171; ++y) f.vram[leaper::video::pixelOffset(4 * (y % 80), y)] = static_cast<std::uint8_t>(value + y);
    });
    keeper.instantEnds();
  }
}
BENCHMARK(BM_WatchedLaneMove);

}  // namespace
