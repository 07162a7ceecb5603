// The window's title.
#include "platform/live/window_title.hpp"

#include "machine/input/code_page.hpp"

namespace leaper::platform::live {

// Plain ASCII: SDL's X11 windows keep their old title when given one with other characters while the C
// library's locale is "C", as it is for this program.
namespace {

std::string controlTitle(const GameTold& told, std::string_view steering) {
  if (!told.control) return "Leaper";
  if (*told.control == machine::PlayerControl::Keyboard) return "Leaper - keyboard";
  std::string title = "Leaper - joystick: ";
  for (std::size_t pos = 0; pos < steering.size();) {
    const auto cp = input::nextCodePoint(steering, pos);
    title.push_back(cp && *cp >= 0x20 && *cp < 0x7F ? static_cast<char>(*cp) : '?');
  }
  return title;
}

}  // namespace

std::string windowTitle(const GameTold& told, std::string_view steering, std::string_view padHint) {
  if (told.paused) return "Leaper - paused (any key goes on)";
  std::string title = controlTitle(told, steering);
  if (!padHint.empty()) title.append(" - ").append(padHint);
  return title;
}

}  // namespace leaper::platform::live
