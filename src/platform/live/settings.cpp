// The player's settings file.
#include "platform/live/settings.hpp"

#include <algorithm>
#include <charconv>

namespace leaper::platform::live {
namespace {

std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  // A blank line becomes an empty view, which the parser skips. Since '\r' is trimmed too, lines
  // ending in "\r\n" read the same.
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

}  // namespace

PlayerSettings parseSettings(std::string_view text) {
  PlayerSettings settings;
  for (std::size_t at = 0; at < text.size();) {
    // With no newline left, find gives npos and the minimum becomes the text's size, so a last
    // line without one is still read and the loop then ends.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = trimmed(text.substr(at, end - at));
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    const std::size_t space = line.find_first_of(" \t");
    if (space == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, space);
    const std::string_view value = trimmed(line.substr(space));
    // A value other than these two leaves the setting as it was; of several valid lines for one
    // setting, the last wins.
    if (name == "mute" && (value == "on" || value == "off")) settings.mute = value == "on";
    if (name == "hop-keys" && (value == "wasd" || value == "none")) settings.wasdHops = value == "wasd";
    if (name == "volume") {
      int volume = 0;
      const auto [ptr, error] = std::from_chars(value.data(), value.data() + value.size(), volume);
      // The number must fill the whole value: "70%" stops before the end and is skipped, as is one
      // too large for an int.
      if (error == std::errc{} && ptr == value.data() + value.size() && volume >= 0 && volume <= 100)
        settings.volume = volume;
    }
  }
  return settings;
}

std::string settingsText(const PlayerSettings& settings) {
  std::string text = "# Leaper settings\n";
  text += std::string("mute ") + (settings.mute ? "on" : "off") + "\n";
  // An unset volume writes no line, so reading the text back leaves it unset.
  if (settings.volume) text += "volume " + std::to_string(*settings.volume) + "\n";
  text += std::string("hop-keys ") + (settings.wasdHops ? "wasd" : "none") + "\n";
  return text;
}

int steppedVolume(int volume, bool up) {
  // Off a multiple of ten, a step goes to the nearest one that way: 75 goes up to 80 or down to
  // 70, while 70 goes down to 60. From 0 down gives -10, which the clamp makes 0.
  const int step = up ? (volume / 10 + 1) * 10 : (volume + 9) / 10 * 10 - 10;
  return std::clamp(step, 0, 100);
}

std::optional<input::Key> extraHop(PhysicalKey key) {
  switch (key) {
    case PhysicalKey::LetterW: return input::Key::Up;
    case PhysicalKey::LetterA: return input::Key::Left;
    case PhysicalKey::LetterS: return input::Key::Down;
    case PhysicalKey::LetterD: return input::Key::Right;
    default: return std::nullopt;
  }
}

}  // namespace leaper::platform::live
