// The window and the presentation of frames.
#include "platform/sdl/sdl_video.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "platform/sdl/sdl_platform.hpp"

namespace leaper::platform {
namespace {

using Clock = std::chrono::steady_clock;
using window::Size;

constexpr int kTimedPresents = 6;
constexpr auto kFallbackFramePeriod = std::chrono::nanoseconds(1'000'000'000 / 60);

[[noreturn]] void fail(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

// Whether OpenGL, as this display offers it, is drawn by the processor: then SDL's own software renderer does
// the same work with far less memory, threads and time.
bool openGlRunsInSoftware() {
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (probe == nullptr) return false;
  bool software = false;
  if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    void* address = SDL_GL_GetProcAddress("glGetString");
    GetString getString = nullptr;
    static_assert(sizeof getString == sizeof address);
    std::memcpy(&getString, &address, sizeof getString);
    if (getString != nullptr) {
      if (const unsigned char* name = getString(kGlRenderer)) {
        const std::string_view renderer(reinterpret_cast<const char*>(name));
        for (std::string_view mark : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
          if (renderer.find(mark) != std::string_view::npos) software = true;
      }
    }
    SDL_GL_DeleteContext(context);
  }
  SDL_DestroyWindow(probe);
  return software;
}

// The probe runs in a child process of its own: OpenGL, once loaded, keeps its libraries, memory and threads
// for the rest of the process, whichever renderer is then chosen.
bool openGlRunsInSoftwareInChild() {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const int verdict = SDL_Init(SDL_INIT_VIDEO) == 0 ? (openGlRunsInSoftware() ? 1 : 0) : 2;
    _exit(verdict);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

}  // namespace

void chooseRendererDriver() {
  const char* requested = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  bool software = requested != nullptr && SDL_strcasecmp(requested, "software") == 0;
  if ((requested == nullptr || *requested == '\0') && openGlRunsInSoftwareInChild()) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    software = true;
  }
  if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

SdlVideo::SdlVideo(const WindowOptions& options) : squarePixels_(options.squarePixels) {
  int scale = options.scale;
  if (scale <= 0) {
    SDL_Rect usable;
    scale = SDL_GetDisplayUsableBounds(0, &usable) == 0
                ? window::defaultScale(Size{usable.w, usable.h}, squarePixels_)
                : 2;
  }
  const Size size = window::pictureSize(scale, squarePixels_);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_.reset(SDL_CreateWindow("Leaper", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height, flags));
  if (window_ == nullptr) fail("cannot open a window");
  const Size smallest = window::pictureSize(1, squarePixels_);
  SDL_SetWindowMinimumSize(window_.get(), smallest.width, smallest.height);

  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_PRESENTVSYNC));
  if (renderer_ == nullptr) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
  if (renderer_ == nullptr) fail("cannot draw in the window");
  SDL_RendererInfo info;
  rendererName_ = SDL_GetRendererInfo(renderer_.get(), &info) == 0 ? info.name : "unknown";
  textureFor(Size{screen::kScreenWidth, screen::kScreenHeight});
  measurePresents();
}

// SDL's report of vsync is not trusted (some displays claim it while presents return at once): a few presents
// are timed instead. Presents that take at least half a refresh period are taken to wait for the refresh.
void SdlVideo::measurePresents() {
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  std::vector<Nanos> intervals;
  auto last = Clock::now();
  for (int i = 0; i < kTimedPresents; ++i) {
    SDL_RenderClear(renderer_.get());
    SDL_RenderPresent(renderer_.get());
    const auto now = Clock::now();
    if (i > 0) intervals.push_back(now - last);
    last = now;
  }
  std::sort(intervals.begin(), intervals.end());
  measuredInterval_ = intervals[intervals.size() / 2];
  int refreshRate = 60;
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_.get());
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    refreshRate = mode.refresh_rate;
  const Nanos refreshPeriod{1'000'000'000 / refreshRate};
  presentsWait_ = measuredInterval_ >= refreshPeriod / 2;
  framePeriod_ = presentsWait_ ? refreshPeriod : kFallbackFramePeriod;
}

SDL_Texture* SdlVideo::textureFor(Size size) {
  const bool graphicsSized = size == Size{screen::kScreenWidth, screen::kScreenHeight};
  if (graphicsSized && graphicsTexture_ != nullptr) return graphicsTexture_.get();
  if (!graphicsSized && textTexture_ != nullptr && textTextureSize_ == size) return textTexture_.get();
  TextureHandle texture(
      SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, size.width, size.height));
  if (texture == nullptr) fail("cannot make the picture's texture");
  SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeNearest);
  TextureHandle& slot = graphicsSized ? graphicsTexture_ : textTexture_;
  slot = std::move(texture);
  if (!graphicsSized) textTextureSize_ = size;
  return slot.get();
}

void SdlVideo::present(const screen::Frame& frame) {
  const auto start = Clock::now();
  const auto& pixels = converter_.convert(frame);
  const Size size = converter_.size();
  SDL_Texture* texture = textureFor(size);
  SDL_UpdateTexture(texture, nullptr, pixels.data(), size.width * static_cast<int>(sizeof pixels[0]));
  Size output;
  SDL_GetRendererOutputSize(renderer_.get(), &output.width, &output.height);
  const window::Rect place = window::letterbox(output, squarePixels_);
  // The picture covers all but the letterbox bars, so only the bars are cleared.
  const SDL_Rect bars[2] = {
      place.width < output.width ? SDL_Rect{0, 0, place.x, output.height} : SDL_Rect{0, 0, output.width, place.y},
      place.width < output.width ? SDL_Rect{place.x + place.width, 0, output.width - place.x - place.width, output.height}
                                 : SDL_Rect{0, place.y + place.height, output.width, output.height - place.y - place.height},
  };
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  SDL_RenderFillRects(renderer_.get(), bars, 2);
  const SDL_Rect destination{place.x, place.y, place.width, place.height};
  SDL_RenderCopy(renderer_.get(), texture, nullptr, &destination);
  SDL_RenderPresent(renderer_.get());
  if (keepTimes_) frameTimes_.push_back(Clock::now() - start);
}

void SdlVideo::toggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlVideo::setTitle(const std::string& title) { SDL_SetWindowTitle(window_.get(), title.c_str()); }

void SdlVideo::hide() { SDL_HideWindow(window_.get()); }

std::string SdlVideo::describe() const {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(measuredInterval_).count();
  return "renderer " + rendererName_ + "; a present took " + std::to_string(micros / 1000) + "." +
         std::to_string(micros % 1000 / 100) + " ms: " +
         (presentsWait_ ? "presents wait for the refresh" : "paced by a 60 Hz deadline");
}

}  // namespace leaper::platform
