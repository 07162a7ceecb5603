// SDL's key events in the terms of key_map.hpp (platform/live): which physical key was pressed and which modifiers
// were held.
#pragma once

#include <SDL.h>

#include "platform/live/key_map.hpp"

namespace leaper::platform::sdl {

live::PhysicalKey physicalKeyOf(const SDL_Keysym& key);
live::Modifiers modifiersOf(Uint16 mod);

}  // namespace leaper::platform::sdl
