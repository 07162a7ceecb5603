// A machine on the headless platform, for tests that drive the services through virtual time.
#pragma once

#include <chrono>

#include "platform/headless/headless_platform.hpp"
#include "platform/files/posix_file_system.hpp"
#include "machine/devices.hpp"
#include "machine/machine.hpp"

namespace leaper::testing {

using namespace std::chrono_literals;

struct HeadlessMachine {
  // On the real file calls, which wait for another program's lock in the platform's waits, as the program's do.
  explicit HeadlessMachine(platform::headless::HeadlessOptions options = {})
      : platform(devices, std::move(options)), files(fileSystem) {}
  // On file calls a test hands in (one that fails on purpose); they must outlive the machine.
  explicit HeadlessMachine(files::FileSystem& calls, platform::headless::HeadlessOptions options = {})
      : platform(devices, std::move(options)), files(calls) {}
  machine::Devices devices;
  platform::headless::HeadlessPlatform platform;
  platform::files::PosixFileSystem fileSystem{[this](machine::Nanos length) { platform.waitOutside(length); }};
  files::FileSystem& files;
  machine::Machine machine{platform, devices, files};
};

}  // namespace leaper::testing
