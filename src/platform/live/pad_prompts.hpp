// A gamepad at each of the game's prompts: which key each button types, read off what the prompt asks for, and
// the arcade machines' way of entering a line without a keyboard: up and down change the character offered, A
// types it into the game's own line, B deletes, Start ends it. Free of any host library, so that the window and
// the page share it and it is tested without either.
#pragma once

#include <optional>
#include <string>

#include "platform/live/key_map.hpp"
#include "platform/live/page_prompt.hpp"
#include "platform/live/stick_mapping.hpp"

namespace leaper::platform::live {

class PadPrompts {
 public:
  // What the button pressed at `prompt` delivers: a key of the PC's table, a character, or nothing (it only
  // changes the character offered, or means nothing here).
  KeyAction press(PagePrompt prompt, ControllerButton button);

  // The character offered at a prompt that takes a line (the name: letters, digits, space, '.' and '-'; a number:
  // digits); nullopt at any other prompt.
  std::optional<char> offered(PagePrompt prompt) const;

  // What each button does at `prompt`, in ASCII, naming the character offered; empty where the pad does nothing of
  // its own (the text screens).
  std::string help(PagePrompt prompt) const;

 private:
  // Each line prompt keeps its own place in its characters, from its first character on.
  std::size_t letter_ = 0;
  std::size_t digit_ = 1;
};

}  // namespace leaper::platform::live
