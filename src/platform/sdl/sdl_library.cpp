// Starting and stopping SDL.
#include "platform/sdl/sdl_library.hpp"

#include <SDL.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/window/library_lines.hpp"
#include "platform/window/video_driver.hpp"
#include "platform/sdl/x11_errors.hpp"

namespace leaper::platform::sdl {

SdlLibrary::SdlLibrary(bool verbose) {
  if (!verbose) SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
  // The stop signals are the platform's to handle.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  // The window's pixels are the display's own shared memory, not a texture of a renderer that would load
  // OpenGL first.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  endRunOnLostWindow();
  bool started = false;
  {
    // The drivers SDL tries in turn may each say why they cannot connect; nothing else runs yet, so every line
    // written meanwhile is theirs. What failed is said below, in the program's words.
    const window::HeldLibraryLines held(verbose, nullptr);
    started = SDL_Init(SDL_INIT_VIDEO) == 0;
  }
  if (!started) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
  const char* driver = SDL_GetCurrentVideoDriver();
  if (const auto refusal = window::refusalOf(driver ? driver : "", std::getenv("SDL_VIDEODRIVER") != nullptr)) {
    SDL_Quit();
    throw std::runtime_error(*refusal);
  }
}

SdlLibrary::~SdlLibrary() { SDL_Quit(); }

void SdlLibrary::startJoysticks() {
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) SDL_InitSubSystem(SDL_INIT_JOYSTICK);
}

}  // namespace leaper::platform::sdl
