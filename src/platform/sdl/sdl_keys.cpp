// SDL's key events in the terms of input_map.hpp. The keypad is told apart by its scan codes, so that its keys
// are the same whatever Num Lock makes of them; every other key by its key code, which follows the layout (Ctrl+C
// is the key that types a C).
#include "platform/sdl/sdl_keys.hpp"

#include <array>
#include <utility>

namespace leaper::platform::sdl {
namespace {

using realtime::PhysicalKey;

constexpr std::array<std::pair<SDL_Scancode, realtime::PhysicalKey>, 12> kKeypad{{
    {SDL_SCANCODE_KP_0, realtime::PhysicalKey::Keypad0},
    {SDL_SCANCODE_KP_1, realtime::PhysicalKey::Keypad1},
    {SDL_SCANCODE_KP_2, realtime::PhysicalKey::Keypad2},
    {SDL_SCANCODE_KP_3, realtime::PhysicalKey::Keypad3},
    {SDL_SCANCODE_KP_4, realtime::PhysicalKey::Keypad4},
    {SDL_SCANCODE_KP_5, realtime::PhysicalKey::Keypad5},
    {SDL_SCANCODE_KP_6, realtime::PhysicalKey::Keypad6},
    {SDL_SCANCODE_KP_7, realtime::PhysicalKey::Keypad7},
    {SDL_SCANCODE_KP_8, realtime::PhysicalKey::Keypad8},
    {SDL_SCANCODE_KP_9, realtime::PhysicalKey::Keypad9},
    {SDL_SCANCODE_KP_PERIOD, realtime::PhysicalKey::KeypadPeriod},
    {SDL_SCANCODE_KP_ENTER, realtime::PhysicalKey::KeypadEnter},
}};

constexpr std::array<std::pair<SDL_Keycode, realtime::PhysicalKey>, 39> kKeys{{
    {SDLK_UP, realtime::PhysicalKey::Up},
    {SDLK_DOWN, realtime::PhysicalKey::Down},
    {SDLK_LEFT, realtime::PhysicalKey::Left},
    {SDLK_RIGHT, realtime::PhysicalKey::Right},
    {SDLK_HOME, realtime::PhysicalKey::Home},
    {SDLK_END, realtime::PhysicalKey::End},
    {SDLK_INSERT, realtime::PhysicalKey::Insert},
    {SDLK_DELETE, realtime::PhysicalKey::Delete},
    {SDLK_PAGEUP, realtime::PhysicalKey::PageUp},
    {SDLK_PAGEDOWN, realtime::PhysicalKey::PageDown},
    {SDLK_F1, realtime::PhysicalKey::F1},
    {SDLK_F2, realtime::PhysicalKey::F2},
    {SDLK_F3, realtime::PhysicalKey::F3},
    {SDLK_F4, realtime::PhysicalKey::F4},
    {SDLK_F5, realtime::PhysicalKey::F5},
    {SDLK_F6, realtime::PhysicalKey::F6},
    {SDLK_F7, realtime::PhysicalKey::F7},
    {SDLK_F8, realtime::PhysicalKey::F8},
    {SDLK_F9, realtime::PhysicalKey::F9},
    {SDLK_F10, realtime::PhysicalKey::F10},
    {SDLK_F12, realtime::PhysicalKey::F12},
    {SDLK_ESCAPE, realtime::PhysicalKey::Escape},
    {SDLK_RETURN, realtime::PhysicalKey::Return},
    {SDLK_RETURN2, realtime::PhysicalKey::Return},
    {SDLK_KP_ENTER, realtime::PhysicalKey::KeypadEnter},
    {SDLK_BACKSPACE, realtime::PhysicalKey::Backspace},
    {SDLK_TAB, realtime::PhysicalKey::Tab},
    {SDLK_PAUSE, realtime::PhysicalKey::Pause},
    // Ctrl+Pause reaches some systems as the Break or Cancel key.
    {SDLK_CANCEL, realtime::PhysicalKey::Pause},
    {SDLK_SCROLLLOCK, realtime::PhysicalKey::ScrollLock},
    {SDLK_LSHIFT, realtime::PhysicalKey::Shift},
    {SDLK_RSHIFT, realtime::PhysicalKey::Shift},
    {SDLK_LCTRL, realtime::PhysicalKey::Ctrl},
    {SDLK_RCTRL, realtime::PhysicalKey::Ctrl},
    {SDLK_LALT, realtime::PhysicalKey::Alt},
    {SDLK_RALT, realtime::PhysicalKey::Alt},
    {SDLK_CAPSLOCK, realtime::PhysicalKey::CapsLock},
    {SDLK_NUMLOCKCLEAR, realtime::PhysicalKey::NumLock},
}};

constexpr realtime::PhysicalKey offset(realtime::PhysicalKey first, int by) {
  return static_cast<realtime::PhysicalKey>(static_cast<int>(first) + by);
}

}  // namespace

realtime::PhysicalKey physicalKeyOf(const SDL_Keysym& key) {
  for (const auto& [scancode, physical] : kKeypad)
    if (key.scancode == scancode) return physical;
  for (const auto& [keycode, physical] : kKeys)
    if (key.sym == keycode) return physical;
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return offset(realtime::PhysicalKey::LetterA, key.sym - SDLK_a);
  if (key.sym >= SDLK_0 && key.sym <= SDLK_9) return offset(realtime::PhysicalKey::Digit0, key.sym - SDLK_0);
  return realtime::PhysicalKey::Other;
}

realtime::Modifiers modifiersOf(Uint16 mod) {
  // AltGr (the mode key) types characters of the layout; it is not the PC's Alt.
  const bool alt = (mod & KMOD_ALT) != 0 && (mod & KMOD_MODE) == 0;
  return realtime::Modifiers{(mod & KMOD_CTRL) != 0, alt, (mod & KMOD_SHIFT) != 0, (mod & KMOD_NUM) != 0};
}

}  // namespace leaper::platform::sdl
