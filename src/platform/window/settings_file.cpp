// The player's settings file in the configuration folder.
#include "platform/window/settings_file.hpp"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace leaper::platform::window {

namespace fs = std::filesystem;

std::optional<fs::path> settingsFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // Only an absolute path counts: an unset, empty or relative XDG_CONFIG_HOME falls through to
  // HOME.
  if (config != nullptr && *config == '/') return fs::path(config) / "leaper" / "settings";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return fs::path(home) / ".config" / "leaper" / "settings";
  return std::nullopt;
}

live::PlayerSettings loadSettings(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  // The extra parentheses around the first argument keep this from being read as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return live::parseSettings(text);
}

std::optional<std::string> saveSettings(const fs::path& file, const live::PlayerSettings& settings) {
  std::error_code error;
  const fs::path folder = file.parent_path();
  if (!fs::exists(folder, error)) {
    fs::create_directories(folder, error);
    if (error) return folder.string() + ": " + error.message();
    // Only a folder made here gets this mode; one that already exists keeps its own. A failure to
    // set it does not stop the save.
    fs::permissions(folder, fs::perms::owner_all, error);
  }
  // Being in the same folder keeps the rename within one file system, and the process id keeps two
  // running copies off each other's file.
  const fs::path beside = file.string() + ".new-" + std::to_string(::getpid());
  {
    std::ofstream out(beside, std::ios::binary | std::ios::trunc);
    out << live::settingsText(settings);
    if (!out.flush()) {
      fs::remove(beside, error);
      return beside.string() + ": cannot write it";
    }
  }
  fs::rename(beside, file, error);
  if (error) {
    // A second error code, so that the clean-up does not overwrite the rename's reason.
    std::error_code ignored;
    fs::remove(beside, ignored);
    return file.string() + ": " + error.message();
  }
  return std::nullopt;
}

}  // namespace leaper::platform::window
