// The window and the presentation of frames. Each frame is converted, scaled to the size it is shown at (sharp
// bilinear) and letterboxed by our own code, which draws only the rows that changed straight into the window's
// pixels and sends only those to the display. SDL's renderer is used only when SDL_RENDER_DRIVER asks for one:
// then the scaled picture goes to it as a texture of the final size, and its presents are timed to find out
// whether they wait for the display's refresh.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/notice.hpp"
#include "platform/window/picture_scaler.hpp"
#include "platform/live/picture.hpp"
#include "platform/sdl/sdl_handles.hpp"
#include "machine/video/video_memory.hpp"

namespace leaper::platform::sdl {

struct WindowOptions;

class SdlVideo {
 public:
  using Nanos = std::chrono::nanoseconds;

  // Opens the window, shown at once; throws std::runtime_error when it cannot.
  explicit SdlVideo(const WindowOptions& options);
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

  // Shows `frame`; `whole` draws and sends the whole window again (after it was uncovered or resized).
  void present(const video::Frame& frame, bool whole);
  void toggleFullscreen();
  void setTitle(const std::string& title);
  // The notice shown in the bars beside the picture (window/notice.hpp), from the next whole present on; empty for
  // none.
  void setNotice(std::string text) { noticeText_ = std::move(text); }
  void hide();

  // Whether presents wait for the display's refresh; when they do not, frames are paced by `framePeriod`.
  bool presentsWait() const { return presentsWait_; }
  Nanos framePeriod() const { return framePeriod_; }

  // How frames reach the window, for the statistics.
  std::string describe() const;
  // Conversion and presentation times of every frame presented (kept only when asked for).
  void keepTimes(bool keep) { keepTimes_ = keep; }
  const std::vector<Nanos>& frameTimes() const { return frameTimes_; }

 private:
  void openRenderer();
  void measurePresents();
  // Whether the frame was drawn (there may be no pixels to draw into while the window is being changed).
  bool presentToSurface(const std::vector<std::uint32_t>& pixels, live::Size source,
                        const std::vector<live::RowChange>& changes, bool whole);
  bool presentWithRenderer(const std::vector<std::uint32_t>& pixels, live::Size source,
                           const std::vector<live::RowChange>& changes, bool whole);

  // The notice for the window's present size and picture, or nullopt; its texture when a renderer draws.
  const std::optional<window::Notice>& noticeFor(live::Size output, live::Rect picture);
  void drawNotice(SDL_Surface* surface, const window::Notice& notice);

  bool squarePixels_;
  WindowHandle window_;
  std::string noticeText_;
  std::string laidOutText_;
  live::Size laidOutSize_{};
  std::optional<window::Notice> notice_;
  TextureHandle noticeTexture_;
  live::PictureConverter converter_;
  window::PictureScaler scaler_;
  bool redrawOwed_ = false;

  // Drawing into the window's own pixels.
  SDL_Surface* surface_ = nullptr;  // the window's, as last seen
  live::Size surfaceSize_{};
  SDL_Surface* shadow_ = nullptr;  // 32-bit pixels of ours when the window's are of another layout
  std::vector<SDL_Rect> rects_;

  // Through SDL's renderer.
  // Declared after the window, so that they go before it.
  RendererHandle renderer_;
  TextureHandle texture_;
  live::Size textureSize_{};
  std::vector<std::uint32_t> scaled_;
  std::string rendererName_;

  bool presentsWait_ = false;
  Nanos framePeriod_ = std::chrono::microseconds(16667);
  Nanos measuredInterval_{0};
  bool keepTimes_ = false;
  std::vector<Nanos> frameTimes_;
};

}  // namespace leaper::platform::sdl
