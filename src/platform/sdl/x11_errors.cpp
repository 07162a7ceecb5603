// X errors of a lost window, turned into the close of the window.
#include "platform/sdl/x11_errors.hpp"

#include <SDL.h>

#ifdef LEAPER_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace leaper::platform::sdl {

#ifdef LEAPER_HAVE_X11
namespace {

// An X error names the window or drawable that is gone: the main loop sees a quit and ends the run, status 3.
// Other errors are passed over. Once SDL has quit the quit event is simply refused.
int onXError(Display*, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
  return 0;
}

}  // namespace

void endRunOnLostWindow() { XSetErrorHandler(onXError); }
#else
void endRunOnLostWindow() {}
#endif

}  // namespace leaper::platform::sdl
