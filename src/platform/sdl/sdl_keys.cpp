// SDL's key events in the terms of key_map.hpp (platform/live). The keypad is told apart by its scan codes, so that
// its keys are the same whatever Num Lock makes of them; every other key by its key code, which follows the layout
// (Ctrl+C is the key that types a C).
#include "platform/sdl/sdl_keys.hpp"

#include <array>
#include <utility>

namespace leaper::platform::sdl {
namespace {

using live::PhysicalKey;

constexpr std::array<std::pair<SDL_Scancode, live::PhysicalKey>, 12> kKeypad{{
    {SDL_SCANCODE_KP_0, live::PhysicalKey::Keypad0},
    {SDL_SCANCODE_KP_1, live::PhysicalKey::Keypad1},
    {SDL_SCANCODE_KP_2, live::PhysicalKey::Keypad2},
    {SDL_SCANCODE_KP_3, live::PhysicalKey::Keypad3},
    {SDL_SCANCODE_KP_4, live::PhysicalKey::Keypad4},
    {SDL_SCANCODE_KP_5, live::PhysicalKey::Keypad5},
    {SDL_SCANCODE_KP_6, live::PhysicalKey::Keypad6},
    {SDL_SCANCODE_KP_7, live::PhysicalKey::Keypad7},
    {SDL_SCANCODE_KP_8, live::PhysicalKey::Keypad8},
    {SDL_SCANCODE_KP_9, live::PhysicalKey::Keypad9},
    {SDL_SCANCODE_KP_PERIOD, live::PhysicalKey::KeypadPeriod},
    {SDL_SCANCODE_KP_ENTER, live::PhysicalKey::KeypadEnter},
}};

constexpr std::array<std::pair<SDL_Keycode, live::PhysicalKey>, 39> kKeys{{
    {SDLK_UP, live::PhysicalKey::Up},
    {SDLK_DOWN, live::PhysicalKey::Down},
    {SDLK_LEFT, live::PhysicalKey::Left},
    {SDLK_RIGHT, live::PhysicalKey::Right},
    {SDLK_HOME, live::PhysicalKey::Home},
    {SDLK_END, live::PhysicalKey::End},
    {SDLK_INSERT, live::PhysicalKey::Insert},
    {SDLK_DELETE, live::PhysicalKey::Delete},
    {SDLK_PAGEUP, live::PhysicalKey::PageUp},
    {SDLK_PAGEDOWN, live::PhysicalKey::PageDown},
    {SDLK_F1, live::PhysicalKey::F1},
    {SDLK_F2, live::PhysicalKey::F2},
    {SDLK_F3, live::PhysicalKey::F3},
    {SDLK_F4, live::PhysicalKey::F4},
    {SDLK_F5, live::PhysicalKey::F5},
    {SDLK_F6, live::PhysicalKey::F6},
    {SDLK_F7, live::PhysicalKey::F7},
    {SDLK_F8, live::PhysicalKey::F8},
    {SDLK_F9, live::PhysicalKey::F9},
    {SDLK_F10, live::PhysicalKey::F10},
    {SDLK_F11, live::PhysicalKey::F11},
    {SDLK_F12, live::PhysicalKey::F12},
    {SDLK_ESCAPE, live::PhysicalKey::Escape},
    {SDLK_RETURN, live::PhysicalKey::Return},
    {SDLK_RETURN2, live::PhysicalKey::Return},
    {SDLK_KP_ENTER, live::PhysicalKey::KeypadEnter},
    {SDLK_BACKSPACE, live::PhysicalKey::Backspace},
    {SDLK_TAB, live::PhysicalKey::Tab},
    {SDLK_PAUSE, live::PhysicalKey::Pause},
    // Ctrl+Pause reaches some systems as the Break or Cancel key.
    {SDLK_CANCEL, live::PhysicalKey::Pause},
    {SDLK_SCROLLLOCK, live::PhysicalKey::ScrollLock},
    {SDLK_LSHIFT, live::PhysicalKey::Shift},
    {SDLK_RSHIFT, live::PhysicalKey::Shift},
    {SDLK_LCTRL, live::PhysicalKey::Ctrl},
    {SDLK_RCTRL, live::PhysicalKey::Ctrl},
    {SDLK_LALT, live::PhysicalKey::Alt},
    {SDLK_RALT, live::PhysicalKey::Alt},
    {SDLK_CAPSLOCK, live::PhysicalKey::CapsLock},
    {SDLK_NUMLOCKCLEAR, live::PhysicalKey::NumLock},
}};

constexpr live::PhysicalKey offset(live::PhysicalKey first, int by) {
  return static_cast<live::PhysicalKey>(static_cast<int>(first) + by);
}

}  // namespace

live::PhysicalKey physicalKeyOf(const SDL_Keysym& key) {
  for (const auto& [scancode, physical] : kKeypad)
    if (key.scancode == scancode) return physical;
  for (const auto& [keycode, physical] : kKeys)
    if (key.sym == keycode) return physical;
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return offset(live::PhysicalKey::LetterA, key.sym - SDLK_a);
  if (key.sym >= SDLK_0 && key.sym <= SDLK_9) return offset(live::PhysicalKey::Digit0, key.sym - SDLK_0);
  return live::PhysicalKey::Other;
}

live::Modifiers modifiersOf(Uint16 mod) {
  // AltGr (the mode key) types characters of the layout; it is not the PC's Alt.
  const bool alt = (mod & KMOD_ALT) != 0 && (mod & KMOD_MODE) == 0;
  return live::Modifiers{(mod & KMOD_CTRL) != 0, alt, (mod & KMOD_SHIFT) != 0, (mod & KMOD_NUM) != 0};
}

}  // namespace leaper::platform::sdl
