// The window's title: no control before one is chosen, the chosen one after, and the pause above everything.
#include "platform/live/window_title.hpp"

#include <gtest/gtest.h>

namespace leaper::platform::live {
namespace {

using machine::PlayerControl;

TEST(WindowTitle, SaysOnlyWhatTheGameHasToldAndThePauseAboveAll) {
  struct Case {
    GameTold told;
    const char* steering;
    const char* title;
    const char* padHint = "";
  };
  const Case cases[] = {
      {{std::nullopt, false}, "keyboard", "Leaper"},
      {{std::nullopt, false}, "Sofa Pad", "Leaper"},
      {{PlayerControl::Keyboard, false}, "Sofa Pad", "Leaper - keyboard"},
      {{PlayerControl::Joystick, false}, "keyboard", "Leaper - joystick: keyboard"},
      {{PlayerControl::Joystick, false}, "Sofa Pad", "Leaper - joystick: Sofa Pad"},
      {{PlayerControl::Keyboard, true}, "keyboard", "Leaper - paused (any key goes on)"},
      {{PlayerControl::Joystick, true}, "Sofa Pad", "Leaper - paused (any key goes on)"},
      // One '?' for each character that is not printable ASCII, and for each malformed byte.
      {{PlayerControl::Joystick, false}, "Man\u00e9ge\tPad \xff", "Leaper - joystick: Man?ge?Pad ?"},
      // What the gamepad offers at a line prompt follows, but the pause stands alone.
      {{PlayerControl::Joystick, false}, "Sofa Pad", "Leaper - joystick: Sofa Pad - Up/down: B", "Up/down: B"},
      {{std::nullopt, false}, "Sofa Pad", "Leaper - A: J", "A: J"},
      {{PlayerControl::Joystick, true}, "Sofa Pad", "Leaper - paused (any key goes on)", "Up/down: B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(windowTitle(c.told, c.steering, c.padHint), c.title);
  }
}

}  // namespace
}  // namespace leaper::platform::live
