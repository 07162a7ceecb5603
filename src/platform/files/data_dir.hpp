// The folder a run keeps its files in when started with --data-dir: a folder named on the command line, or the
// player's own data folder, created when missing and made the working directory before anything else happens.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace leaper::platform::files {

// $XDG_DATA_HOME/leaper when XDG_DATA_HOME is an absolute path, else HOME/.local/share/leaper; nullopt when
// HOME is no absolute path either. Either value may be null (unset).
std::optional<std::filesystem::path> playerDataDir(const char* xdgDataHome, const char* home);
// The same from this process's environment; without HOME, the home folder of the password database.
std::optional<std::filesystem::path> playerDataDir();

// Makes `dir` (the player's data folder when empty) the working directory, creating it and any missing parent
// first with mode 0700. Returns what went wrong, naming the folder, or nullopt.
std::optional<std::string> enterDataDir(const std::string& dir);

// What keeps the working directory from being used (it was removed while a shell was in it, say), or nullopt.
std::optional<std::string> checkWorkingFolder();

}  // namespace leaper::platform::files
