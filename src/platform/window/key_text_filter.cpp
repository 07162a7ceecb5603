// Which of the window's keys and texts deliver what.
#include "platform/window/key_text_filter.hpp"

#include <utility>

namespace leaper::platform::window {

const Delivery& KeyTextFilter::pressed(const live::KeyAction& action) {
  using Kind = live::KeyAction::Kind;
  repeated_ = {};
  switch (action.kind) {
    case Kind::Press:
    case Kind::Type:
      repeated_.action = action;
      textFor_ = TextFor::Drop;
      return repeated_;
    case Kind::Screenshot:
    case Kind::ToggleFullscreen:
    case Kind::ToggleMute:
    case Kind::Louder:
    case Kind::Softer:
      // The window's own keys: text that follows is nobody's.
      textFor_ = TextFor::Nothing;
      return none_;
    case Kind::Ignore:
      break;
  }
  // No keystroke of its own: the text that follows is the key's, and repeats with it.
  textFor_ = TextFor::Repeat;
  return none_;
}

Delivery KeyTextFilter::typed(const std::vector<std::uint8_t>& characters) {
  const TextFor what = std::exchange(textFor_, TextFor::Nothing);
  if (what == TextFor::Drop) return {};
  if (what == TextFor::Repeat) repeated_.characters = characters;
  return Delivery{{}, characters};
}

}  // namespace leaper::platform::window
