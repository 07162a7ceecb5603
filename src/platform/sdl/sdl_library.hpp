// SDL for the lifetime of the window platform, with its video alone at first; the hints are set before it
// starts. Its own log and the lines its video drivers write reach the terminal only when `verbose` asks for them.
// Throws std::runtime_error with a readable message when no window can be opened.
#pragma once

namespace leaper::platform::sdl {

struct SdlLibrary {
  explicit SdlLibrary(bool verbose);
  ~SdlLibrary();
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;

  // The joystick and the game controllers, once the window shows its first frame.
  static void startJoysticks();
};

}  // namespace leaper::platform::sdl
