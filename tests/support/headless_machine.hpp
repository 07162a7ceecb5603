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
  // On the real file calls.
  explicit HeadlessMachine(platform::headless::HeadlessOptions options = {})
      : files(fileSystem), platform(devices, std::move(options)) {}
  // On file calls a test hands in (one that fails on purpose); they must outlive the machine.
  explicit HeadlessMachine(files::FileSystem& calls, platform::headless::HeadlessOptions options = {})
      : files(calls), platform(devices, std::move(options)) {}
  machine::Devices devices;
  platform::files::PosixFileSystem fileSystem;
  files::FileSystem& files;
  platform::headless::HeadlessPlatform platform;
  machine::Machine machine{platform, devices, files};
};

}  // namespace leaper::testing
