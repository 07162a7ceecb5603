// Stand-in until the front end is built.
#include "frontend/front_end.hpp"

#include "screen/machine.hpp"

namespace leaper::frontend {
std::string toUpperKey(std::string_view key) {
  if (key.empty()) return "";
  auto c = static_cast<unsigned char>(key[0]);
  if (c > 95) c = static_cast<unsigned char>(c - 32);
  return std::string(1, static_cast<char>(c));
}
void chooseControls(screen::Machine&, game::GameState&) {}
void showInstructions(screen::Machine&) {}
void askSettings(screen::Machine&, game::GameState&) {}
}  // namespace leaper::frontend
