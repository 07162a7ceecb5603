// The gamepad's buttons at each prompt.
#include "platform/live/pad_prompts.hpp"

#include <string_view>

namespace leaper::platform::live {
namespace {

// Turns a gamepad button into a key or a character according to the prompt on the screen. press()
// moves an index through one of two character sets, and offered() and help() read the same index,
// so the character the player is shown is the one A types. The name and number prompts have an
// index each; neither is reset here, so a later prompt starts from the character last offered.
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .-";
constexpr std::string_view kDigits = "0123456789";

KeyAction pressKey(input::Key key) { return KeyAction{KeyAction::Kind::Press, key}; }
KeyAction typeChar(char c) { return KeyAction{KeyAction::Kind::Type, input::Key::Enter, static_cast<std::uint8_t>(c)}; }

// One step through `set` from `at`, wrapping round at either end.
std::size_t stepped(std::size_t at, bool up, std::string_view set) {
  // Adding the size before taking 1 keeps the unsigned index from wrapping below zero: from 0 in
  // the 39 characters of kLetters, down gives (0 + 39 - 1) % 39 = 38, the '-'.
  return up ? (at + 1) % set.size() : (at + set.size() - 1) % set.size();
}

std::string shown(char c) { return c == ' ' ? std::string("space") : std::string(1, c); }

}  // namespace

KeyAction PadPrompts::press(PagePrompt prompt, ControllerButton button) {
  using B = ControllerButton;
  // Back is Esc wherever it is pressed, as it has always been.
  if (button == B::Back) return pressKey(input::Key::Esc);
  switch (prompt) {
    case PagePrompt::Controls:
      if (button == B::A || button == B::Start) return typeChar('j');
      if (button == B::X) return typeChar('k');
      return {};
    case PagePrompt::Number:
    case PagePrompt::Name: {
      const bool name = prompt == PagePrompt::Name;
      const std::string_view set = name ? kLetters : kDigits;
      // A reference, so that the step below moves the member itself. Stepping delivers nothing,
      // and typing leaves the place alone, so A pressed twice types the same character twice.
      std::size_t& at = name ? letter_ : digit_;
      if (button == B::DpadUp || button == B::DpadDown) {
        at = stepped(at, button == B::DpadUp, set);
        return {};
      }
      if (button == B::A) return typeChar(set[at]);
      if (button == B::B) return pressKey(input::Key::Backspace);
      if (button == B::Start) return pressKey(input::Key::Enter);
      return {};
    }
    case PagePrompt::Replay:
      if (button == B::A) return typeChar('y');
      if (button == B::B) return typeChar('n');
      return {};
    case PagePrompt::Play:
    case PagePrompt::None:
      if (button == B::Start || button == B::A) return pressKey(input::Key::Enter);
      if (button == B::B) return pressKey(input::Key::Esc);
      if (button == B::Y) return pressKey(input::Key::F10);
      return {};
  }
  return {};
}

std::optional<char> PadPrompts::offered(PagePrompt prompt) const {
  if (prompt == PagePrompt::Name) return kLetters[letter_];
  if (prompt == PagePrompt::Number) return kDigits[digit_];
  return std::nullopt;
}

std::string PadPrompts::help(PagePrompt prompt) const {
  switch (prompt) {
    case PagePrompt::Controls: return "A: play with the gamepad (J); X: the keyboard (K)";
    // offered() has a value for Number and Name alone, so only these two cases may dereference it.
    case PagePrompt::Number: return "Up/down: " + shown(*offered(prompt)) + "; A types it; B deletes; Start enters";
    case PagePrompt::Name:
      return "Up/down: " + shown(*offered(prompt)) + "; A types it; B deletes; Start ends the name";
    case PagePrompt::Replay: return "A: play again (Y); B: end (N)";
    case PagePrompt::Play: return "Stick or D-pad hops; Back or B pauses; Y aborts the game (F10)";
    case PagePrompt::None: return "";
  }
  return "";
}

}  // namespace leaper::platform::live
