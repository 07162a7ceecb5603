// A machine on the headless platform, for tests that drive the services through virtual time.
#pragma once

#include <chrono>

#include "platform/headless/headless_platform.hpp"
#include "platform/posix_file_system.hpp"
#include "screen/devices.hpp"
#include "screen/machine.hpp"

namespace leaper::testing {

using namespace std::chrono_literals;

struct HeadlessMachine {
  explicit HeadlessMachine(platform::headless::HeadlessOptions options = {}) : platform(devices, std::move(options)) {}
  screen::Devices devices;
  platform::PosixFileSystem fileSystem;
  platform::headless::HeadlessPlatform platform;
  screen::Machine machine{platform, devices, fileSystem};
};

}  // namespace leaper::testing
