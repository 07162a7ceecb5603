// Shared pieces of the game tests: a machine in the game's graphics mode, the sprite pictures as they must appear
// on the screen, and helpers that read the screen back.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/game_state.hpp"
#include "game/playfield.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/files/posix_file_system.hpp"
#include "machine/machine.hpp"
#include "support/screen_text.hpp"

namespace leaper::game::testing {

// One text line per scan line from the top; '#' a pixel in the sprite's colour, '.' one left alone or colour 0.
inline constexpr std::array<std::string_view, 11> kFrogPicture{{
    "......##......",
    "#.#..####..#.#",
    "###.######.###",
    ".#..######..#.",
    "..#.######.#..",
    "...########...",
    "....######....",
    "..#.######.#..",
    "..##########..",
    "..#..####..#..",
    "###........###",
}};
inline constexpr std::array<std::string_view, 11> kTurtlePicture{{
    "......##....",
    "....#####...",
    "...#######..",
    "..#########.",
    ".##########.",
    "############",
    "############",
    "############",
    ".##.#######.",
    "...#..#####.",
    "..#....###..",
}};
inline constexpr std::array<std::string_view, 11> kLogPicture{{
    "...###############################################...",
    "..#############......############################.#..",
    ".###################################....########...#.",
    ".##############################...##############...#.",
    "#######################....####################.....#",
    "###################################..##########.....#",
    "#############....##############################.....#",
    ".#############################...###############...#.",
    ".###############################################...#.",
    "..###########......###....#######################.#..",
    "...###############################################...",
}};
inline constexpr std::array<std::string_view, 11> kCarRightPicture{{
    ".......######.........",
    ".....#########........",
    "....##....#...#.......",
    "....##....#...#.......",
    "...###....#....###....",
    "..##################..",
    ".####################.",
    "######################",
    "######################",
    "..#####.........#####.",
    "...###...........###..",
}};
inline constexpr std::array<std::string_view, 11> kCarLeftPicture{{
    ".........######.......",
    "........#########.....",
    ".......#...#....##....",
    ".......#...#....##....",
    "....###....#....###...",
    "..##################..",
    ".####################.",
    "######################",
    "######################",
    ".#####.........#####..",
    "..###...........###...",
}};

// Where each picture's first column lies relative to the pen that draws it.
inline constexpr int kFrogLeft = -6;
inline constexpr int kTurtleLeft = -7;
inline constexpr int kLogLeft = -48;
inline constexpr int kCarRightLeft = -7;
inline constexpr int kCarLeftLeft = -14;

inline void stamp(video::VideoMemory& vram, const std::array<std::string_view, 11>& picture, int left, int top,
                  int colour) {
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < static_cast<int>(picture[static_cast<std::size_t>(r)].size()); ++c)
      if (picture[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] == '#') {
        const int x = left + c;
        if (x >= 0 && x < video::kScreenWidth) video::setPixel(vram, x, top + r, colour);
      }
}

inline void fillRect(video::VideoMemory& vram, int x1, int y1, int x2, int y2, int colour) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) video::setPixel(vram, x, y, colour);
}

// The headless platform with a look-out: onCall runs at the start of every call the services make into the
// platform, with the call's name and the virtual time, before the call does its work.
class WatchedPlatform final : public machine::Host {
 private:
  template <class F>
  decltype(auto) note(std::string_view name, F&& call) {
    if (onCall) onCall(name, inner_.clock());
    return call();
  }
 public:
  explicit WatchedPlatform(platform::headless::HeadlessPlatform& inner) : inner_(inner) {}
  std::function<void(std::string_view, machine::Nanos)> onCall;

  machine::Nanos now() override { return note("now", [&] { return inner_.now(); }); }
  void waitUntil(machine::Nanos deadline) override { note("waitUntil", [&] { inner_.waitUntil(deadline); }); }
  void waitForKey() override { note("waitForKey", [&] { inner_.waitForKey(); }); }
  void poll() override { note("poll", [&] { inner_.poll(); }); }
  machine::TimeOfDay timeOfDay() override { return note("timeOfDay", [&] { return inner_.timeOfDay(); }); }
  machine::StickSample sampleStick() override { return note("sampleStick", [&] { return inner_.sampleStick(); }); }
  machine::StartupDisplay startupDisplay() override { return inner_.startupDisplay(); }
  void controlChosen(machine::PlayerControl control) override {
    note(control == machine::PlayerControl::Joystick ? "controlChosen: joystick" : "controlChosen: keyboard",
         [&] { inner_.controlChosen(control); });
  }
  void pauseChanged(bool paused) override {
    note(paused ? "pauseChanged: paused" : "pauseChanged: goes on", [&] { inner_.pauseChanged(paused); });
  }
  void finish() override { inner_.finish(); }

 private:
  platform::headless::HeadlessPlatform& inner_;
};

using namespace std::chrono_literals;
// One 1/32 clock-tick unit of the tone timeline.
inline constexpr machine::Nanos units(double n) {
  return machine::Nanos(static_cast<long long>(n * 2048.0 / 1193180.0 * 1e9 + 0.5));
}

inline machine::Nanos gap(machine::Nanos a, machine::Nanos b) { return a > b ? a - b : b - a; }

// A machine in the game's screen mode, with the lane steps set and a fixed random seed.
struct GameFixture {
  // `watcher`, if given, watches the screen from the first edit on.
  explicit GameFixture(int seed = 1234, video::DisplayWatcher* watcher = nullptr) : devices(watcher) {
    video::setScreenMode(m, video::ScreenMode::Graphics);
    video::setColors(m, 0, 0);
    machine::seedRandom(m, seed);
    setLaneSteps(g);
  }
  const video::VideoMemory& vram() const { return m.display.state().vram; }
  int pixel(int x, int y) const { return video::pixelAt(vram(), x, y); }
  // Text row r (1-25) of the graphics screen, read back as characters.
  std::string textRow(int r) const { return leaper::testing::rowText(m.display.state(), r); }
  machine::Nanos clock() const { return headless.clock(); }
  // Lets every tone end, so that the next one starts at once.
  void idle() { headless.waitUntil(headless.clock() + 10s); }

  machine::Devices devices;
  platform::files::PosixFileSystem fileSystem;
  platform::headless::HeadlessPlatform headless{devices};
  WatchedPlatform watched{headless};
  machine::Machine m{watched, devices, fileSystem};
  GameState g;
};

// The runs of columns 0-255 that hold a drawn pixel in any of the scan lines top to top + 10.
inline std::vector<std::pair<int, int>> occupiedColumns(const video::VideoMemory& vram, int top) {
  std::vector<std::pair<int, int>> runs;
  int start = -1;
  for (int x = 0; x <= 256; ++x) {
    bool drawn = false;
    if (x < 256)
      for (int y = top; y <= top + 10; ++y) drawn = drawn || video::pixelAt(vram, x, y) != 0;
    if (drawn && start < 0) start = x;
    if (!drawn && start >= 0) {
      runs.emplace_back(start, x - 1);
      start = -1;
    }
  }
  return runs;
}

// True when the frog picture stands with its spot's left edge at x and its top at y.
inline bool frogDrawnAt(const video::VideoMemory& vram, int x, int y) {
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 14; ++c)
      if (kFrogPicture[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] == '#' &&
          video::pixelAt(vram, x + c, y + r) != 1)
        return false;
  return true;
}

}  // namespace leaper::game::testing
