// The player's settings file in the configuration folder: found where the player's environment says, kept across
// runs, and never in the way when it is missing.
#include "platform/window/settings_file.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/scoped_variable.hpp"
#include "support/scratch_directory.hpp"

namespace leaper::platform::window {
namespace {

namespace fs = std::filesystem;
using testing::ScopedVariable;

TEST(SettingsFile, LivesInTheConfigurationFolderTheEnvironmentNames) {
  {
    const ScopedVariable config("XDG_CONFIG_HOME", "/somewhere/config");
    EXPECT_EQ(settingsFile(), fs::path("/somewhere/config/leaper/settings"));
  }
  {
    const ScopedVariable config("XDG_CONFIG_HOME", "relative");  // not an absolute path: not heeded
    const ScopedVariable home("HOME", "/home/ann");
    EXPECT_EQ(settingsFile(), fs::path("/home/ann/.config/leaper/settings"));
  }
  const ScopedVariable config("XDG_CONFIG_HOME", nullptr);
  const ScopedVariable home("HOME", nullptr);
  EXPECT_EQ(settingsFile(), std::nullopt);
}

TEST(SettingsFile, WhatIsSavedIsLoadedByTheNextRunAndAMissingFileSetsNothing) {
  const testing::ScratchFolder scratch("leaper-settings-file-");
  const fs::path file = scratch.path() / "config" / "leaper" / "settings";
  EXPECT_EQ(loadSettings(file), live::PlayerSettings{});
  const live::PlayerSettings chosen{true, 30, true};
  ASSERT_EQ(saveSettings(file, chosen), std::nullopt);
  EXPECT_EQ(loadSettings(file), chosen);
  EXPECT_EQ((fs::status(file.parent_path()).permissions() & fs::perms::all), fs::perms::owner_all);
  // Saved again over it, with nothing left beside it.
  ASSERT_EQ(saveSettings(file, live::PlayerSettings{false, 80, false}), std::nullopt);
  EXPECT_EQ(loadSettings(file), (live::PlayerSettings{false, 80, false}));
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST(SettingsFile, AFolderThatCannotBeMadeIsSaidAndNothingIsWritten) {
  const testing::ScratchFolder scratch("leaper-settings-blocked-");
  std::ofstream(scratch.path() / "config") << "a file where the folder would go";
  const auto why = saveSettings(scratch.path() / "config" / "leaper" / "settings", live::PlayerSettings{true, std::nullopt, false});
  ASSERT_TRUE(why.has_value());
  EXPECT_NE(why->find("config"), std::string::npos) << *why;
}

}  // namespace
}  // namespace leaper::platform::window
