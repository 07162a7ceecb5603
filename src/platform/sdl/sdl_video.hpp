// The window, its renderer and the presentation of frames: the renderer is chosen (SDL's software renderer when
// the accelerated one would run on a software rasterizer anyway), presents are timed to find out whether they
// really wait for the display's refresh, and each frame is converted, scaled and letterboxed.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/picture.hpp"
#include "platform/sdl/sdl_handles.hpp"
#include "screen/video/video_memory.hpp"

namespace leaper::platform {

struct WindowOptions;

// Before SDL starts: an explicit SDL_RENDER_DRIVER is obeyed; otherwise SDL's software renderer is chosen where
// OpenGL would be drawn by the processor anyway. The software renderer then writes straight to the window's own
// framebuffer. Call while the process has no other thread: it may fork a probe.
void chooseRendererDriver();

class SdlVideo {
 public:
  using Nanos = std::chrono::nanoseconds;

  // Opens the window; throws std::runtime_error when it cannot.
  explicit SdlVideo(const WindowOptions& options);
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

  void present(const screen::Frame& frame);
  void toggleFullscreen();
  void setTitle(const std::string& title);
  void hide();

  // Whether presents wait for the display's refresh; when they do not, frames are paced by `framePeriod`.
  bool presentsWait() const { return presentsWait_; }
  Nanos framePeriod() const { return framePeriod_; }

  // The renderer's name and what the timing of presents found, for the statistics.
  std::string describe() const;
  // Conversion and presentation times of every frame presented (kept only when asked for).
  void keepTimes(bool keep) { keepTimes_ = keep; }
  const std::vector<Nanos>& frameTimes() const { return frameTimes_; }

 private:
  void chooseRenderer();
  void measurePresents();
  SDL_Texture* textureFor(window::Size size);

  bool squarePixels_;
  // Declared in the order they are made, so that they go in the reverse one.
  WindowHandle window_;
  RendererHandle renderer_;
  TextureHandle graphicsTexture_;  // 320 x 200
  TextureHandle textTexture_;      // 640 x 200 (80 columns) or 320 x 200 (40)
  window::Size textTextureSize_{};
  window::PictureConverter converter_;
  bool presentsWait_ = false;
  Nanos framePeriod_ = std::chrono::microseconds(16667);
  Nanos measuredInterval_{0};
  std::string rendererName_;
  bool keepTimes_ = false;
  std::vector<Nanos> frameTimes_;
};

}  // namespace leaper::platform
