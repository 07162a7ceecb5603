// The window and the presentation of frames.
#include "platform/sdl/sdl_video.hpp"

#include <algorithm>
#include <stdexcept>

#include "platform/sdl/sdl_platform.hpp"

namespace leaper::platform::sdl {
namespace {

using Clock = std::chrono::steady_clock;
using live::Size;

// Six presents give five usable intervals, because the first one is thrown away.
constexpr int kTimedPresents = 6;
// Integer division makes this 16,666,666 ns. It paces frames only when a renderer is open and its
// presents return at once.
constexpr auto kFallbackFramePeriod = std::chrono::nanoseconds(1'000'000'000 / 60);

// SDL keeps one latest error text per thread, so this has to be called before another SDL call can
// replace it.
[[noreturn]] void fail(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

// Window pixels that hold 0xAARRGGBB or 0x--RRGGBB in a 32-bit word take the converted pixels as they are.
bool takesOurPixels(const SDL_Surface* surface) {
  const Uint32 format = surface->format->format;
  return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
}

// The letterbox bars: the parts of the window around the picture.
int barsAround(live::Size output, live::Rect place, SDL_Rect bars[2]) {
  // A picture at x = 100, 800 wide, in a window 1001 wide leaves a left bar of 100 and a right bar
  // from 900 on, 101 wide: the second bar is what remains, so an odd pixel is covered too. With a
  // result of 0 the array is left unset, so callers look at the count first.
  if (place.width < output.width) {
    bars[0] = SDL_Rect{0, 0, place.x, output.height};
    bars[1] = SDL_Rect{place.x + place.width, 0, output.width - place.x - place.width, output.height};
    return 2;
  }
  if (place.height < output.height) {
    bars[0] = SDL_Rect{0, 0, output.width, place.y};
    bars[1] = SDL_Rect{0, place.y + place.height, output.width, output.height - place.y - place.height};
    return 2;
  }
  return 0;
}

}  // namespace

SdlVideo::SdlVideo(const WindowOptions& options) : squarePixels_(options.squarePixels) {
  int scale = options.scale;
  // A scale of zero or less is worked out from the first display's usable area, or is 2 when SDL
  // cannot tell that area.
  if (scale <= 0) {
    SDL_Rect usable;
    scale = SDL_GetDisplayUsableBounds(0, &usable) == 0
                ? live::defaultScale(live::Size{usable.w, usable.h}, squarePixels_)
                : 2;
  }
  const live::Size size = live::pictureSize(scale, squarePixels_);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_.reset(SDL_CreateWindow("Leaper", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height, flags));
  if (window_ == nullptr) fail("cannot open a window");
  const live::Size smallest = live::pictureSize(1, squarePixels_);
  SDL_SetWindowMinimumSize(window_.get(), smallest.width, smallest.height);
  // SDL also reads this hint from the environment variable of the same name. Without it
  // `renderer_` stays null, and that null is what sends `present`, `noticeFor` and `describe` down
  // the surface path. The choice holds for the window's life, since SDL does not allow a window's
  // surface and a renderer to be used together.
  const char* requested = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (requested != nullptr && *requested != '\0') openRenderer();
}

SdlVideo::~SdlVideo() {
  // The shadow is a bare pointer and is freed by hand; `surface_` belongs to the window and must
  // not be freed here.
  if (shadow_ != nullptr) SDL_FreeSurface(shadow_);
}

void SdlVideo::openRenderer() {
  // A renderer synchronised with the refresh is tried first, then one without that demand. Which
  // one was obtained is not remembered, since the timing below decides how frames are paced.
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_PRESENTVSYNC));
  if (renderer_ == nullptr) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
  if (renderer_ == nullptr) fail("cannot draw in the window");
  SDL_RendererInfo info;
  rendererName_ = SDL_GetRendererInfo(renderer_.get(), &info) == 0 ? info.name : "unknown";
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
    // The first present is left out: it can carry set-up work, or return early because no frame is
    // queued ahead of it.
    if (i > 0) intervals.push_back(now - last);
    last = now;
  }
  std::sort(intervals.begin(), intervals.end());
  // The median of the five, at index 2, keeps a single stalled or instant present from deciding
  // the result.
  measuredInterval_ = intervals[intervals.size() / 2];
  int refreshRate = 60;
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_.get());
  // SDL gives a refresh rate of 0 when it does not know it; 60 then stands, which also keeps the
  // division below from dividing by zero.
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    refreshRate = mode.refresh_rate;
  const Nanos refreshPeriod{1'000'000'000 / refreshRate};
  // At 60 Hz the period is 16,666,666 ns and the limit 8,333,333 ns: a median of 16.6 ms counts as
  // waiting, one of 0.3 ms does not.
  presentsWait_ = measuredInterval_ >= refreshPeriod / 2;
  framePeriod_ = presentsWait_ ? refreshPeriod : kFallbackFramePeriod;
}

void SdlVideo::present(const video::Frame& frame, bool whole) {
  const auto start = Clock::now();
  const auto& pixels = converter_.convert(frame);
  // The converter tells only what changed since its last frame: a frame that could not be drawn is owed whole.
  whole = whole || redrawOwed_;
  // A false result marks the frame as owed, so the next call draws everything, whatever its caller
  // asked for. The mark clears itself once a draw succeeds.
  redrawOwed_ = !(renderer_ != nullptr ? presentWithRenderer(pixels, converter_.size(), converter_.changes(), whole)
                                       : presentToSurface(pixels, converter_.size(), converter_.changes(), whole));
  // The time covers conversion, scaling and the present itself, so where presents wait for the
  // refresh that wait is included.
  if (keepTimes_) frameTimes_.push_back(Clock::now() - start);
}

// The scaled picture is drawn into the window's own pixels (or, when they are laid out otherwise, into ours and
// converted by SDL), and only the parts drawn are sent to the display.
bool SdlVideo::presentToSurface(const std::vector<std::uint32_t>& pixels, live::Size source,
                                const std::vector<live::RowChange>& changes, bool whole) {
  // The surface is asked for on every frame, since SDL replaces it when the window is resized and
  // the old pointer is then no longer valid.
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
  if (surface == nullptr) return false;  // no pixels while the window is being changed: drawn when they come back
  const live::Size output{surface->w, surface->h};
  // A new surface or size does not hold the previous picture, so drawing the changed rows alone
  // would leave the rest wrong.
  if (surface != surface_ || output != surfaceSize_) whole = true;
  surface_ = surface;
  surfaceSize_ = output;
  const live::Rect place = live::letterbox(output, squarePixels_);
  const bool direct = takesOurPixels(surface);
  // The shadow has the size of the picture without its bars and is remade only when that size
  // changes. A new one is blank, hence the whole redraw.
  if (!direct && (shadow_ == nullptr || shadow_->w != place.width || shadow_->h != place.height)) {
    if (shadow_ != nullptr) SDL_FreeSurface(shadow_);
    shadow_ = SDL_CreateRGBSurfaceWithFormat(0, place.width, place.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (shadow_ == nullptr) fail("cannot make the picture's pixels");
    whole = true;
  }
  SDL_Surface* target = direct ? surface : shadow_;
  // Some surfaces have valid pixels only while locked. Giving up here loses nothing, because the
  // false result makes the next frame a whole one.
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
  // SDL counts the pitch in bytes and the scaler in pixels: 5120 bytes are 1280 pixels. Rows may
  // be padded, so the picture's width cannot stand in for it.
  const std::ptrdiff_t pitch = target->pitch / static_cast<int>(sizeof(std::uint32_t));
  auto* origin = static_cast<std::uint32_t*>(target->pixels);
  // In the window's pixels the picture starts at its letterboxed corner; in the shadow it starts
  // at 0, 0. The bands from the scaler count from the picture's own corner either way.
  if (direct) origin += place.y * pitch + place.x;
  const auto& bands =
      scaler_.draw(pixels.data(), source, changes, live::Size{place.width, place.height}, origin, pitch, whole);
  // The unlock has to come before the blits below, as SDL does not blit from or to a locked
  // surface.
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);

  rects_.clear();
  for (const window::RowBand& band : bands) {
    SDL_Rect rect{place.x + band.x, place.y + band.first, band.width, band.count};
    if (!direct) {
      SDL_Rect from{band.x, band.first, band.width, band.count};
      SDL_BlitSurface(shadow_, &from, surface, &rect);
      // SDL_BlitSurface writes the clipped rectangle back into its destination argument, so the
      // band's rectangle is set again before it is kept for the update.
      rect = SDL_Rect{place.x + band.x, place.y + band.first, band.width, band.count};
    }
    rects_.push_back(rect);
  }
  // The bars and the notice are drawn only on a whole redraw; partial updates do not touch them.
  // The bars are filled first, since they would otherwise paint over the notice.
  if (whole) {
    SDL_Rect bars[2];
    const int count = barsAround(output, place, bars);
    if (count > 0) SDL_FillRects(surface, bars, count, SDL_MapRGB(surface->format, 0, 0, 0));
    if (const auto& notice = noticeFor(output, place)) drawNotice(surface, *notice);
    SDL_UpdateWindowSurface(window_.get());
  } else if (!rects_.empty()) {
    // When no band was drawn nothing is sent, and the frame still counts as presented.
    SDL_UpdateWindowSurfaceRects(window_.get(), rects_.data(), static_cast<int>(rects_.size()));
  }
  return true;
}

// The renderer gets the picture already scaled, as a texture of its final size, which it copies as it is.
bool SdlVideo::presentWithRenderer(const std::vector<std::uint32_t>& pixels, live::Size source,
                                   const std::vector<live::RowChange>& changes, bool whole) {
  live::Size output;
  // The size is asked of the renderer because on a high-density display it is in pixels, which can
  // be more than the window's own units.
  SDL_GetRendererOutputSize(renderer_.get(), &output.width, &output.height);
  const live::Rect place = live::letterbox(output, squarePixels_);
  const live::Size size{place.width, place.height};
  if (size.width <= 0 || size.height <= 0) return false;
  // `scaled_` and the texture keep the full picture between frames, so later frames need to renew
  // only the changed bands. Both are remade together when the size changes, and the whole picture
  // is then drawn into them.
  if (texture_ == nullptr || textureSize_ != size) {
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     size.width, size.height));
    if (texture_ == nullptr) fail("cannot make the picture's texture");
    SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
    textureSize_ = size;
    scaled_.assign(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), 0);
    whole = true;
  }
  const auto& bands = scaler_.draw(pixels.data(), source, changes, size, scaled_.data(), size.width, whole);
  for (const window::RowBand& band : bands) {
    const SDL_Rect rect{band.x, band.first, band.width, band.count};
    // The source pointer is moved to the band's first pixel while the pitch stays that of a full
    // row. With a width of 1280, a band at row 10 and x = 4 starts at pixel 10 * 1280 + 4 = 12804.
    SDL_UpdateTexture(texture_.get(), &rect,
                      scaled_.data() + static_cast<std::size_t>(band.first) * static_cast<std::size_t>(size.width) +
                          static_cast<std::size_t>(band.x),
                      size.width * static_cast<int>(sizeof(std::uint32_t)));
  }
  // After a present SDL does not promise that the back buffer keeps its contents, so bars, notice
  // and picture are put down again on every frame, even when no band changed.
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  SDL_Rect bars[2];
  const int count = barsAround(output, place, bars);
  if (count > 0) SDL_RenderFillRects(renderer_.get(), bars, count);
  if (const auto& notice = noticeFor(output, place); notice && noticeTexture_ != nullptr) {
    const SDL_Rect at{notice->place.x, notice->place.y, notice->place.width, notice->place.height};
    SDL_RenderCopy(renderer_.get(), noticeTexture_.get(), nullptr, &at);
  }
  const SDL_Rect destination{place.x, place.y, place.width, place.height};
  SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &destination);
  SDL_RenderPresent(renderer_.get());
  return true;
}

const std::optional<window::Notice>& SdlVideo::noticeFor(live::Size output, live::Rect picture) {
  // The layout is reused while text and window size stay the same. `picture` need not be compared:
  // callers derive it from `output` and the fixed `squarePixels_`.
  if (noticeText_ == laidOutText_ && output == laidOutSize_) return notice_;
  laidOutText_ = noticeText_;
  laidOutSize_ = output;
  notice_ = window::layOutNotice(noticeText_, output, picture);
  // The old texture goes with the old layout. If a new one cannot be made it stays null, and the
  // renderer path leaves the notice out instead of failing.
  noticeTexture_.reset();
  if (notice_ && renderer_ != nullptr) {
    noticeTexture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                           notice_->place.width, notice_->place.height));
    if (noticeTexture_ != nullptr)
      SDL_UpdateTexture(noticeTexture_.get(), nullptr, notice_->pixels.data(),
                        notice_->place.width * static_cast<int>(sizeof(std::uint32_t)));
  }
  return notice_;
}

// The notice's pixels copied into the window's, converted to their layout by SDL.
void SdlVideo::drawNotice(SDL_Surface* surface, const window::Notice& notice) {
  // This surface borrows the notice's pixels without copying them, so freeing it leaves the vector
  // intact. The cast is there because SDL takes a non-const pointer; the blit only reads them.
  SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint32_t*>(notice.pixels.data()), notice.place.width, notice.place.height, 32,
      notice.place.width * static_cast<int>(sizeof(std::uint32_t)), SDL_PIXELFORMAT_ARGB8888);
  if (pixels == nullptr) return;
  SDL_Rect at{notice.place.x, notice.place.y, notice.place.width, notice.place.height};
  SDL_BlitSurface(pixels, nullptr, surface, &at);
  SDL_FreeSurface(pixels);
}

void SdlVideo::toggleFullscreen() {
  // SDL's desktop full screen flag contains the SDL_WINDOW_FULLSCREEN bit, so this test recognises
  // both kinds.
  const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlVideo::setTitle(const std::string& title) { SDL_SetWindowTitle(window_.get(), title.c_str()); }

void SdlVideo::hide() { SDL_HideWindow(window_.get()); }

std::string SdlVideo::describe() const {
  if (renderer_ == nullptr) return "drawn into the window's pixels; paced by a 60 Hz deadline";
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(measuredInterval_).count();
  // The tenth is cut off, not rounded: 16,683 microseconds give 16 and 683 / 100 = 6, shown as
  // 16.6 ms.
  return "renderer " + rendererName_ + "; a present took " + std::to_string(micros / 1000) + "." +
         std::to_string(micros % 1000 / 100) + " ms: " +
         (presentsWait_ ? "presents wait for the refresh" : "paced by a 60 Hz deadline");
}

}  // namespace leaper::platform::sdl
