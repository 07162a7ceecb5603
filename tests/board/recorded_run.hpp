// Runs recorded for the board's tests, made in the test itself: a scripted game on the headless platform with the
// recorder around it (as `leaper --headless --script S --record R` records), on an in-memory file system, and the
// figures of each game as the game itself ended it, to compare with what the board's replay finds.
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/driver.hpp"
#include "board/replay.hpp"
#include "machine/machine.hpp"
#include "platform/files/memory_file_system.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/record/recorder.hpp"
#include "platform/run/script.hpp"

namespace leaper::board::testing {

struct RecordedRun {
  std::string recording;
  std::vector<game::GameState> games;  // each game's state as it ended
  int status = -1;
};

inline RecordedRun recordRun(const std::string& script, machine::TimeOfDay clock = {}) {
  RecordedRun run;
  char* bytes = nullptr;
  std::size_t size = 0;
  FILE* out = open_memstream(&bytes, &size);
  {
    machine::Devices devices;
    platform::headless::HeadlessPlatform platform(
        devices, platform::headless::HeadlessOptions{clock, machine::StartupDisplay::Colour,
                                                     platform::run::parseScript(std::string_view(script))});
    platform::files::MemoryFileSystem files;
    platform::record::Recorder recorder(platform, files, out, programVersion());
    machine::Machine machine(recorder, devices, recorder, &recorder);
    run.status = static_cast<int>(
        app::play(machine, [&](const game::GameState& game) { run.games.push_back(game); }));
  }
  std::fclose(out);
  run.recording.assign(bytes, size);
  std::free(bytes);
  return run;
}

// Keyboard, the skill asked, speed 100; hops about until the fifth frog is lost (some 60 s of play from `start`
// ms), then `name` for the table when given. Another game follows with the same settings when `again`; else the
// program ends at the replay prompt.
inline std::string gameScript(int skill, const std::string& name, int start = 0, bool again = false) {
  const char* hops[] = {"Up", "Up", "Left", "Up", "Right", "Up", "Down", "Up"};
  auto at = [&](int ms) { return std::to_string(start + ms) + " "; };
  std::string s;
  if (start == 0) s += at(0) + "\"k\"\n";
  s += at(100) + "\"" + std::to_string(skill) + "\"\n" + at(100) + "Enter\n" + at(200) + "Enter\n";
  for (int i = 0; i < 150; ++i) s += at(700 + 400 * i) + hops[i % 8] + "\n";
  if (!name.empty()) s += at(70000) + "\"" + name + "\"\n" + at(70000) + "Enter\n";
  s += at(70200) + (again ? "\"y\"\n" : "\"n\"\n");
  return s;
}

}  // namespace leaper::board::testing
