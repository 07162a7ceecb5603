// The names of what the start-up display check finds, as the command line and the page's options give them.
#pragma once

#include <string_view>

#include "screen/host.hpp"

namespace leaper::entry {

// "mono", "mono-only", anything else (the default, "colour") a colour display.
constexpr screen::StartupDisplay displayNamed(std::string_view name) {
  if (name == "mono") return screen::StartupDisplay::Mono;
  if (name == "mono-only") return screen::StartupDisplay::MonoOnly;
  return screen::StartupDisplay::Colour;
}

}  // namespace leaper::entry
