// The player's settings file: what it holds round trips, what a player wrote by hand is read where it can be, and
// nothing is set that the file does not set.
#include "platform/live/settings.hpp"

#include <gtest/gtest.h>

namespace leaper::platform::live {
namespace {

TEST(PlayerSettings, EverySettingIsOffUntilSetAndEachRoundTrips) {
  EXPECT_EQ(parseSettings(""), PlayerSettings{});
  EXPECT_EQ(settingsText(PlayerSettings{}), "# Leaper settings\nmute off\nhop-keys none\n");
  for (const PlayerSettings s : {PlayerSettings{true, std::nullopt, false}, PlayerSettings{false, 0, true},
                                 PlayerSettings{true, 100, true}, PlayerSettings{false, 35, false}}) {
    SCOPED_TRACE(settingsText(s));
    EXPECT_EQ(parseSettings(settingsText(s)), s);
  }
}

TEST(PlayerSettings, ReadsWhatItCanAndSkipsTheRest) {
  struct Case {
    const char* text;
    PlayerSettings settings;
  };
  const Case cases[] = {
      {"mute on\r\nvolume 70\r\nhop-keys wasd\r\n", {true, 70, true}},
      {"  volume\t42  \n# mute on\n", {false, 42, false}},
      {"volume 101\nvolume -1\nvolume 7x\nvolume\n", {}},
      {"mute yes\nhop-keys arrows\ncolour blue\n", {}},
      {"volume 10\nvolume 20", {false, 20, false}},  // the last line counts, with or without its line end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseSettings(c.text), c.settings);
  }
}

TEST(PlayerSettings, VolumeKeysStepByTenWithinTheScale) {
  EXPECT_EQ(steppedVolume(50, true), 60);
  EXPECT_EQ(steppedVolume(50, false), 40);
  EXPECT_EQ(steppedVolume(55, true), 60);
  EXPECT_EQ(steppedVolume(55, false), 50);
  EXPECT_EQ(steppedVolume(100, true), 100);
  EXPECT_EQ(steppedVolume(0, false), 0);
  EXPECT_EQ(steppedVolume(3, false), 0);
}

TEST(PlayerSettings, TheExtraHopKeysAreWasd) {
  EXPECT_EQ(extraHop(PhysicalKey::LetterW), input::Key::Up);
  EXPECT_EQ(extraHop(PhysicalKey::LetterA), input::Key::Left);
  EXPECT_EQ(extraHop(PhysicalKey::LetterS), input::Key::Down);
  EXPECT_EQ(extraHop(PhysicalKey::LetterD), input::Key::Right);
  EXPECT_EQ(extraHop(PhysicalKey::LetterQ), std::nullopt);
  EXPECT_EQ(extraHop(PhysicalKey::Up), std::nullopt);
}

}  // namespace
}  // namespace leaper::platform::live
