// Where the window keeps the player's settings (live/settings.hpp): the file "settings" in the player's
// configuration folder, $XDG_CONFIG_HOME/leaper, by default ~/.config/leaper. Read at the start, written whole
// (beside the old one, then renamed over it) whenever the player changes a setting.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/live/settings.hpp"

namespace leaper::platform::window {

// The settings file's path; nullopt where there is neither XDG_CONFIG_HOME nor HOME.
std::optional<std::filesystem::path> settingsFile();
// The settings the file holds; none set when it is missing or cannot be read.
live::PlayerSettings loadSettings(const std::filesystem::path& file);
// Writes the settings (making the folder, mode 0700, when it is missing); why it could not, or nullopt.
std::optional<std::string> saveSettings(const std::filesystem::path& file, const live::PlayerSettings& settings);

}  // namespace leaper::platform::window
