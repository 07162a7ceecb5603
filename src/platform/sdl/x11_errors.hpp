// A window destroyed from outside (another program's request to the X server) makes Xlib's default error handler
// print the raw error and exit the process. With this handler such an error ends the run as closing the window
// does.
#pragma once

namespace leaper::platform::sdl {

// Takes over X errors, before SDL starts: SDL chains its own handler to the one it finds and puts that one back
// when it quits, so the errors of the window's last requests reach this one too. Does nothing without X.
void endRunOnLostWindow();

}  // namespace leaper::platform::sdl
