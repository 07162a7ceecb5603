// Screenshots: the screen as the window shows it (before scaling), as an indexed PNG in a file named after the
// moment, created new so that no existing file is ever written over. Free of SDL, so that it is tested without
// a window.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/video/video_memory.hpp"

namespace leaper::platform::window {

struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<video::Rgb> palette;
  std::vector<std::uint8_t> indices;  // one per pixel, rows top to bottom
};

class ScreenshotError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// In graphics mode the 320 x 200 pixels as their colour numbers, with the four colours of the palette; in text
// mode the character screen drawn with the font (the cursor as shown), in its two colours.
IndexedPicture pictureOf(const video::Frame& frame);

// Writes the picture as a PNG to a file open for writing (which stays open). Throws ScreenshotError.
void writeIndexedPng(std::FILE* file, const IndexedPicture& picture);

// leaper-YYYYMMDD-HHMMSS.png for that local time; with a count of 2 or more, leaper-YYYYMMDD-HHMMSS-2.png ...
std::string screenshotName(const std::tm& localTime, int count = 1);

// Writes the screenshot into `folder` ("" for the current one) under the first name of that time that no file
// has yet, and returns that name with the folder. Throws ScreenshotError when it cannot.
std::string saveScreenshot(const video::Frame& frame, const std::string& folder, const std::tm& localTime);

// F12: the shared screen as it stands, into the current folder at this local time; its name, or why it could not
// be written, goes to standard error. Taken on the main thread, so the game's timing is not touched.
void takeScreenshot(const video::Display& display);

}  // namespace leaper::platform::window
