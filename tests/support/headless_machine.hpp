// A machine on the headless platform, for tests that drive the services through virtual time.
#pragma once

#include <chrono>

#include "platform/headless/headless_platform.hpp"
#include "screen/machine.hpp"

namespace leaper::testing {

using namespace std::chrono_literals;

struct HeadlessMachine {
  explicit HeadlessMachine(platform::HeadlessOptions options = {}) : platform(std::move(options)) {}
  platform::HeadlessPlatform platform;
  screen::Machine machine{platform};
};

}  // namespace leaper::testing
