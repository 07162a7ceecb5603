// SDL's key events in the terms of input_map.hpp. The keypad is told apart by its scan codes, so that its keys
// are the same whatever Num Lock makes of them; every other key by its key code, which follows the layout (Ctrl+C
// is the key that types a C).
#include "platform/sdl/sdl_keys.hpp"

#include <array>
#include <utility>

namespace leaper::platform {
namespace {

using window::PhysicalKey;

constexpr std::array<std::pair<SDL_Scancode, PhysicalKey>, 12> kKeypad{{
    {SDL_SCANCODE_KP_0, PhysicalKey::Keypad0},
    {SDL_SCANCODE_KP_1, PhysicalKey::Keypad1},
    {SDL_SCANCODE_KP_2, PhysicalKey::Keypad2},
    {SDL_SCANCODE_KP_3, PhysicalKey::Keypad3},
    {SDL_SCANCODE_KP_4, PhysicalKey::Keypad4},
    {SDL_SCANCODE_KP_5, PhysicalKey::Keypad5},
    {SDL_SCANCODE_KP_6, PhysicalKey::Keypad6},
    {SDL_SCANCODE_KP_7, PhysicalKey::Keypad7},
    {SDL_SCANCODE_KP_8, PhysicalKey::Keypad8},
    {SDL_SCANCODE_KP_9, PhysicalKey::Keypad9},
    {SDL_SCANCODE_KP_PERIOD, PhysicalKey::KeypadPeriod},
    {SDL_SCANCODE_KP_ENTER, PhysicalKey::KeypadEnter},
}};

constexpr std::array<std::pair<SDL_Keycode, PhysicalKey>, 39> kKeys{{
    {SDLK_UP, PhysicalKey::Up},
    {SDLK_DOWN, PhysicalKey::Down},
    {SDLK_LEFT, PhysicalKey::Left},
    {SDLK_RIGHT, PhysicalKey::Right},
    {SDLK_HOME, PhysicalKey::Home},
    {SDLK_END, PhysicalKey::End},
    {SDLK_INSERT, PhysicalKey::Insert},
    {SDLK_DELETE, PhysicalKey::Delete},
    {SDLK_PAGEUP, PhysicalKey::PageUp},
    {SDLK_PAGEDOWN, PhysicalKey::PageDown},
    {SDLK_F1, PhysicalKey::F1},
    {SDLK_F2, PhysicalKey::F2},
    {SDLK_F3, PhysicalKey::F3},
    {SDLK_F4, PhysicalKey::F4},
    {SDLK_F5, PhysicalKey::F5},
    {SDLK_F6, PhysicalKey::F6},
    {SDLK_F7, PhysicalKey::F7},
    {SDLK_F8, PhysicalKey::F8},
    {SDLK_F9, PhysicalKey::F9},
    {SDLK_F10, PhysicalKey::F10},
    {SDLK_F12, PhysicalKey::F12},
    {SDLK_ESCAPE, PhysicalKey::Escape},
    {SDLK_RETURN, PhysicalKey::Return},
    {SDLK_RETURN2, PhysicalKey::Return},
    {SDLK_KP_ENTER, PhysicalKey::KeypadEnter},
    {SDLK_BACKSPACE, PhysicalKey::Backspace},
    {SDLK_TAB, PhysicalKey::Tab},
    {SDLK_PAUSE, PhysicalKey::Pause},
    // Ctrl+Pause reaches some systems as the Break or Cancel key.
    {SDLK_CANCEL, PhysicalKey::Pause},
    {SDLK_SCROLLLOCK, PhysicalKey::ScrollLock},
    {SDLK_LSHIFT, PhysicalKey::Shift},
    {SDLK_RSHIFT, PhysicalKey::Shift},
    {SDLK_LCTRL, PhysicalKey::Ctrl},
    {SDLK_RCTRL, PhysicalKey::Ctrl},
    {SDLK_LALT, PhysicalKey::Alt},
    {SDLK_RALT, PhysicalKey::Alt},
    {SDLK_CAPSLOCK, PhysicalKey::CapsLock},
    {SDLK_NUMLOCKCLEAR, PhysicalKey::NumLock},
}};

constexpr PhysicalKey offset(PhysicalKey first, int by) {
  return static_cast<PhysicalKey>(static_cast<int>(first) + by);
}

}  // namespace

window::PhysicalKey physicalKeyOf(const SDL_Keysym& key) {
  for (const auto& [scancode, physical] : kKeypad)
    if (key.scancode == scancode) return physical;
  for (const auto& [keycode, physical] : kKeys)
    if (key.sym == keycode) return physical;
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return offset(PhysicalKey::LetterA, key.sym - SDLK_a);
  if (key.sym >= SDLK_0 && key.sym <= SDLK_9) return offset(PhysicalKey::Digit0, key.sym - SDLK_0);
  return PhysicalKey::Other;
}

window::Modifiers modifiersOf(Uint16 mod) {
  // AltGr (the mode key) types characters of the layout; it is not the PC's Alt.
  const bool alt = (mod & KMOD_ALT) != 0 && (mod & KMOD_MODE) == 0;
  return window::Modifiers{(mod & KMOD_CTRL) != 0, alt, (mod & KMOD_SHIFT) != 0, (mod & KMOD_NUM) != 0};
}

}  // namespace leaper::platform
