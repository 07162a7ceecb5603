// What the window's keys and typed text deliver, without SDL. A key that goes down delivers its own keystroke,
// and the text the host sends for it then is dropped; a key with no keystroke of its own delivers the text that
// follows it, and that text repeats with the key; text that no key can be told to have brought (an input
// method's) is delivered as it comes; the host's own repeat and its text are dropped (the typematic makes the PC's).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/live/key_map.hpp"

namespace leaper::platform::window {

// What one key press delivers, and with it each repeat of the key.
struct Delivery {
  live::KeyAction action;
  std::vector<std::uint8_t> characters;
};

class KeyTextFilter {
 public:
  // A key went down (not the host's repeat) with this action; what to deliver now.
  const Delivery& pressed(const live::KeyAction& action);
  // The host repeated a key that is held: the text it brings is not wanted.
  void hostRepeated() { textFor_ = TextFor::Drop; }
  void released() { textFor_ = TextFor::Nothing; }
  // Text typed; what to deliver of it.
  Delivery typed(const std::vector<std::uint8_t>& characters);
  // What each repeat of the last key that went down delivers.
  const Delivery& repeat() const { return repeated_; }

 private:
  // What the next typed text belongs to: the key that just went down (and repeats), nothing that can be told
  // (an input method's text), or a key whose text is not wanted.
  enum class TextFor : std::uint8_t { Nothing, Repeat, Drop };
  TextFor textFor_ = TextFor::Nothing;
  Delivery repeated_;
  Delivery none_;
};

}  // namespace leaper::platform::window
