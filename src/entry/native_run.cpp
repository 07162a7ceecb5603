// The Linux binary's two platforms, wired through the shared run; the window with its choice of sound output.
#include "entry/native_run.hpp"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <utility>

#include "entry/run.hpp"
#include "entry/top_ten.hpp"
#include "entry/window_sound.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/files/posix_file_system.hpp"
#include "platform/record/run_inputs.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "platform/window/settings_file.hpp"
#include "platform/run/stop_signals.hpp"

namespace leaper::entry {
namespace {

int runHeadless(Run& run, CommandLine& line) {
  platform::headless::HeadlessPlatform platform(
      run.devices(), platform::headless::HeadlessOptions{line.clockAtZero, line.window.display,
                                                          std::move(line.window.script)});
  // Another program's lock on the score file is waited for in real time, and a stop signal ends that wait too.
  platform::files::PosixFileSystem fileSystem([&](machine::Nanos length) { platform.waitOutside(length); });
  return run.play(
      platform, fileSystem, [&] { return platform.clock(); },
      [&](const std::function<int()>& play) {
        int status = play();
        // A cut due at the very instant the program ended by itself still decides the status.
        if (const auto cut = platform.cutBy(); cut && status == static_cast<int>(machine::ExitStatus::OwnExit))
          status = static_cast<int>(*cut);
        // Why the run was cut short (an unwritable dump, `close`, no key left, a signal) goes to the terminal.
        if (platform.cutBy()) std::fprintf(stderr, "leaper: %s\n", platform.cutReason().c_str());
        return status;
      });
}

// The window's options with the player's settings from the configuration folder: a muted sound stays muted, and
// the loudness kept there stands unless the command line gives one.
platform::sdl::WindowOptions withSettings(const CommandLine& line) {
  platform::sdl::WindowOptions options = line.window;
  const auto file = platform::window::settingsFile();
  if (!file) return options;
  options.settingsPath = file->string();
  options.settings = platform::window::loadSettings(*file);
  options.mute = options.mute || options.settings.mute;
  if (!line.volumeGiven && options.settings.volume) options.volume = *options.settings.volume;
  return options;
}

int runWindow(Run& run, const CommandLine& line, platform::live::FlashKeeper& flashes) {
  const platform::sdl::WindowOptions options = withSettings(line);
  platform::sdl::SdlPlatform platform(run.devices(), options, flashes, windowSound(options), [options](int volume) {
    platform::sdl::WindowOptions at = options;
    at.volume = volume;
    return windowSound(at);
  });
  // Another program's lock on the score file is waited for on the game thread, which a close or a signal wakes.
  platform::files::PosixFileSystem fileSystem([&](machine::Nanos length) { platform.waitOutside(length); });
  return run.play(
      platform, fileSystem, [&] { return platform.now(); },
      [&](const std::function<int()>& play) {
        int status = 0;
        platform.run([&] { status = play(); });
        return status;
      });
}

// --scores: the table in the folder's score file, as the game would load it, on standard output.
int printTopTen() {
  const std::string path = scores::kHighScoreFileName;
  std::error_code missing;
  if (!std::filesystem::exists(path, missing)) {
    std::printf("No top ten yet: there is no %s in this folder.\n", path.c_str());
    return 0;
  }
  const auto bytes = fileBytes(path);
  if (!bytes) {
    std::fprintf(stderr, "leaper: %s: cannot read it\n", path.c_str());
    return 1;
  }
  std::string lines;
  try {
    lines = topTenLines(topTenOf(*bytes));
  } catch (const files::RunError& e) {
    std::fprintf(stderr, "leaper: %s: %s (a game would stop at it too)\n", path.c_str(), std::string(e.message()).c_str());
    return 1;
  }
  if (lines.empty()) {
    std::printf("The top ten in %s is empty.\n", path.c_str());
    return 0;
  }
  std::printf("The top ten in %s:\n", path.c_str());
  int rank = 0;
  for (std::size_t at = 0; at < lines.size();) {
    const std::size_t end = lines.find('\n', at);
    const std::string line = lines.substr(at, end - at);
    const std::size_t tab = line.find('\t');
    std::printf("%2d  %s  %s\n", ++rank, line.substr(0, tab).c_str(), line.substr(tab + 1).c_str());
    at = end + 1;
  }
  return 0;
}

}  // namespace

int runNative(CommandLine& line) {
  if (line.printScores) return printTopTen();
  std::optional<platform::record::RecordingFiles> recording;
  try {
    recording.emplace(line.recordPath, line.playbackPath, LEAPER_VERSION);
  } catch (const platform::record::RecordingError& e) {
    std::fprintf(stderr, "leaper: %s\n", e.what());
    return 2;
  }
  // SIGINT, SIGTERM and SIGHUP are blocked in every thread; the platforms look for them while they wait and end the run
  // as if the window had been closed.
  platform::run::blockStopSignals();
  try {
    // The window watches the screen for the states it must show one refresh each; headless dumps what stands.
    auto flashes = platform::sdl::windowFlashKeeper();
    Run run(RunOutputs{line.wavPath, &*recording, line.playbackScoresPath}, line.headless ? nullptr : &flashes);
    return line.headless ? runHeadless(run, line) : runWindow(run, line, flashes);
  } catch (const std::bad_alloc&) {
    throw;  // said plainly by the caller
  } catch (const std::exception& e) {
    std::fprintf(stderr, "leaper: %s\n", e.what());
    return 1;
  }
}

}  // namespace leaper::entry
