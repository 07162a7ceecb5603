// The window's keys and typed text.
#include "platform/sdl/window_keyboard.hpp"

#include <utility>

#include "platform/live/settings.hpp"
#include "platform/sdl/sdl_keys.hpp"

namespace leaper::platform::sdl {

// The queue is held by reference and must outlive this object. `delivering` is called without a
// check and so must be given, while `extraHops` may be empty.
WindowKeyboard::WindowKeyboard(input::KeyQueue& keys, std::function<bool()> delivering,
                               std::function<bool()> extraHops)
    : keys_(keys), delivering_(std::move(delivering)), extraHops_(std::move(extraHops)) {}

WindowKeyboard::WindowKey WindowKeyboard::handle(const SDL_Event& event, machine::Nanos now) {
  switch (event.type) {
    case SDL_KEYDOWN:
      // The host's own repeats are not the PC's: the typematic makes those.
      if (event.key.repeat == 0) return press(event.key.keysym, now);
      keyText_.hostRepeated();
      break;
    case SDL_KEYUP:
      keyText_.released();
      // Press and release both go by scancode, so a change of modifiers or layout while the key is
      // down does not part them.
      typematic_.release(event.key.keysym.scancode);
      break;
    case SDL_TEXTINPUT:
      deliver(keyText_.typed(live::typedCharacters(event.text.text)));
      break;
    default:
      break;
  }
  return WindowKey::None;
}

WindowKeyboard::WindowKey WindowKeyboard::press(const SDL_Keysym& keysym, machine::Nanos now) {
  using Kind = live::KeyAction::Kind;
  const auto physical = physicalKeyOf(keysym);
  const auto mods = modifiersOf(keysym.mod);
  auto action = live::actionOf(physical, mods);
  // An extra hop key is the cursor key it stands for (its letter is then not typed).
  if (const auto hop = live::extraHop(physical); hop && !mods.ctrl && !mods.alt && extraHops_ && extraHops_())
    action = live::KeyAction{Kind::Press, *hop};
  // The typematic is told of every fresh press, whatever its action, and is given the physical
  // key, not the hop it may stand for.
  typematic_.press(keysym.scancode, now, live::repeatsOnPc(physical, mods));
  deliver(keyText_.pressed(action));
  switch (action.kind) {
    case Kind::Screenshot: return WindowKey::Screenshot;
    case Kind::ToggleFullscreen: return WindowKey::ToggleFullscreen;
    case Kind::ToggleMute: return WindowKey::ToggleMute;
    case Kind::Louder: return WindowKey::Louder;
    case Kind::Softer: return WindowKey::Softer;
    default: return WindowKey::None;
  }
}

void WindowKeyboard::deliverRepeats(machine::Nanos now) {
  // More than one repeat can be due when the event loop was held up; each is then delivered
  // separately, so three due give three keystrokes.
  const int due = typematic_.takeDue(now);
  for (int i = 0; i < due; ++i) deliver(keyText_.repeat());
}

void WindowKeyboard::deliver(const window::Delivery& d) {
  // The check comes last, after the filter and the typematic have taken note of the event, so both
  // stay in step with the keys held while delivery is off.
  if (!delivering_()) return;
  if (d.action.kind == live::KeyAction::Kind::Press) keys_.press(d.action.key);
  if (d.action.kind == live::KeyAction::Kind::Type) keys_.type(d.action.character);
  for (std::uint8_t c : d.characters) keys_.type(c);
}

}  // namespace leaper::platform::sdl
