// The player's settings, kept between runs in one small text file that the window and the page share: whether
// the sound is muted, its loudness, and extra hop keys. Every setting is off until the player sets it, and a file
// written by a later version (a line this one does not know) is read for what it knows. Free of any host, so that
// the format is tested on its own.
//
//   # Leaper settings
//   mute on              on or off
//   volume 70            0-100; without the line, the program's own loudness
//   hop-keys wasd        wasd: W A S D hop up, left, down and right in play; none: only the game's own keys
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "machine/input/key_codes.hpp"
#include "platform/live/key_map.hpp"

namespace leaper::platform::live {

struct PlayerSettings {
  bool mute = false;
  std::optional<int> volume;
  bool wasdHops = false;
  friend bool operator==(const PlayerSettings&, const PlayerSettings&) = default;
};

// The settings a file's text holds; lines that cannot be read, and values out of range, are skipped.
PlayerSettings parseSettings(std::string_view text);
// The text of a settings file.
std::string settingsText(const PlayerSettings& settings);

// The loudness a volume key leaves: ten steps of ten, within 0-100.
int steppedVolume(int volume, bool up);

// The hop a key makes in play with the extra hop keys on (W up, A left, S down, D right), or nullopt.
std::optional<input::Key> extraHop(PhysicalKey key);

}  // namespace leaper::platform::live
