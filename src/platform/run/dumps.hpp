// The dumps a script can ask for: the graphics memory, the screen as a picture, the screen read back as text.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/run/script.hpp"
#include "machine/video/video_memory.hpp"

namespace leaper::platform::run {

class DumpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Each throws DumpError when the file cannot be written.
void writeVramDump(const video::Frame& frame, const std::string& path);
void writePngDump(const video::Frame& frame, const std::string& path);
void writeTextDump(const video::Frame& frame, const std::string& path);

// The dump a script's `vram`, `png` or `text` event asks for (other events write nothing).
void writeDump(const ScriptEvent& event, const video::Frame& frame);

// The screen read back as 25 lines of LF-ended text (40 or 80 characters each).
std::string screenText(const video::Frame& frame);

}  // namespace leaper::platform::run
