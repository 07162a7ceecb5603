// The names of what the start-up display check finds, as the command line and the page's options give them.
#pragma once

#include <string_view>

#include "machine/host.hpp"

namespace leaper::entry {

// "mono", "mono-only", anything else (the default, "colour") a colour display.
constexpr machine::StartupDisplay displayNamed(std::string_view name) {
  if (name == "mono") return machine::StartupDisplay::Mono;
  if (name == "mono-only") return machine::StartupDisplay::MonoOnly;
  return machine::StartupDisplay::Colour;
}

}  // namespace leaper::entry
