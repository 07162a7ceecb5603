// The window's keyboard, on the main thread: SDL's key and text events become keystrokes in the key queue, a key
// held repeats at the PC's own rate, and the window's own keys (the screenshot, full screen) are handed back.
#pragma once

#include <SDL.h>

#include <functional>
#include <optional>

#include "platform/live/typematic.hpp"
#include "platform/window/key_text_filter.hpp"
#include "machine/host.hpp"
#include "machine/input/key_queue.hpp"

namespace leaper::platform::sdl {

class WindowKeyboard {
 public:
  enum class WindowKey : std::uint8_t { None, Screenshot, ToggleFullscreen, ToggleMute, Louder, Softer };

  // `delivering` says whether keys still go to the queue (not once the run is cut or has ended); `extraHops`
  // whether W A S D hop now (the player's setting, in play), if given.
  WindowKeyboard(input::KeyQueue& keys, std::function<bool()> delivering, std::function<bool()> extraHops = {});

  // A key or text event (others change nothing); the window's own key it pressed, if any.
  WindowKey handle(const SDL_Event& event, machine::Nanos now);
  // The keys held are no longer seen going up.
  void focusLost() { typematic_.stop(); }
  // The repeats of the key held that are due by now.
  void deliverRepeats(machine::Nanos now);
  std::optional<machine::Nanos> nextRepeatAt() const { return typematic_.nextAt(); }

 private:
  WindowKey press(const SDL_Keysym& keysym, machine::Nanos now);
  void deliver(const window::Delivery& d);

  input::KeyQueue& keys_;
  std::function<bool()> delivering_;
  std::function<bool()> extraHops_;
  live::Typematic typematic_;
  window::KeyTextFilter keyText_;
};

}  // namespace leaper::platform::sdl
