// The Linux binary's two platforms, wired through the shared run; the window with its choice of sound output.
#include "entry/native_run.hpp"

#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <utility>

#include "entry/run.hpp"
#include "entry/window_sound.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/files/posix_file_system.hpp"
#include "platform/record/run_inputs.hpp"
#include "platform/sdl/sdl_platform.hpp"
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

int runWindow(Run& run, const CommandLine& line, platform::live::FlashKeeper& flashes) {
  platform::sdl::SdlPlatform platform(run.devices(), line.window, flashes, windowSound(line.window));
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

}  // namespace

int runNative(CommandLine& line) {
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
