// Keeping the sound and video libraries' own lines off the terminal: SDL's drivers and what they load below
// them (ALSA's error handler, the display connection) write to standard error directly, before the program can
// say in its own words what failed. While a HeldLibraryLines lives, whatever is written to the descriptor goes
// to a scratch file; at its end the library's lines are dropped and every other line is written out, in its order.
// Free of SDL, so that it can be tested on a descriptor of the test's own.
#pragma once

#include <unistd.h>

#include <string>
#include <string_view>

namespace leaper::platform::window {

// Tells the library's lines from the program's; nullptr: every line written meanwhile is the library's (used
// where nothing else runs).
using LibraryLineTest = bool (*)(std::string_view line);

// What ALSA's error handler writes, for itself and its plugins: "ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) ...".
bool isAlsaLine(std::string_view line);

// The lines of `written` that `isLibrarys` does not claim (all of them with a line end; an unended last line
// stays unended).
std::string programLines(std::string_view written, LibraryLineTest isLibrarys);

class HeldLibraryLines {
 public:
  // `passThrough` (the verbose option) holds nothing back. When the descriptor cannot be redirected, nothing is
  // held either.
  HeldLibraryLines(bool passThrough, LibraryLineTest isLibrarys, int fd = STDERR_FILENO);
  ~HeldLibraryLines();
  HeldLibraryLines(const HeldLibraryLines&) = delete;
  HeldLibraryLines& operator=(const HeldLibraryLines&) = delete;

 private:
  int fd_;
  LibraryLineTest isLibrarys_;
  int saved_ = -1;    // the descriptor as it was, while held
  int scratch_ = -1;  // where the lines go meanwhile
};

}  // namespace leaper::platform::window
