// The value of the headless run's --clock option: the time of day at virtual time 0.
#pragma once

#include <optional>
#include <string_view>

#include "machine/host.hpp"

namespace leaper::platform::run {

// HH:MM:SS or HH:MM:SS.hh, each field two digits, at most 23:59:59.99; nullopt for anything else.
std::optional<machine::TimeOfDay> parseClockOption(std::string_view text);

}  // namespace leaper::platform::run
