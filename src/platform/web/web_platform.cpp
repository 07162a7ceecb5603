// The browser platform. What the page does with the pictures, the samples and the notes is web/leaper.js's
// (the object Module.leaper); this side decides what and when.
#include "platform/web/web_platform.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <span>
#include <string_view>

#include "platform/sound/frame_time.hpp"
#include "platform/sound/sound_rules.hpp"
#include "machine/sound/tone_timeline.hpp"

namespace leaper::platform::web {
namespace {

using machine::Nanos;

// Sleeps `ms` milliseconds (forever when negative) or until the page wakes the game with a key.
EM_ASYNC_JS(void, sleepInBrowser, (double ms), { await Module.leaper.sleep(ms); });
// Ends that sleep early: a key has arrived.
EM_JS(void, wakeGame, (), { Module.leaper.wake(); });
EM_JS(void, requestFrame, (), { Module.leaper.requestFrame(); });
EM_JS(void, wakeSound, (), { Module.leaper.wakeSound(); });
EM_JS(void, drawPicture, (const std::uint32_t* pixels, int width, int height),
      { Module.leaper.drawPicture(pixels, width, height); });
EM_JS(void, attachHost, (void* host), { Module.leaper.attach(host); });
EM_JS(void, setTitle, (const char* title), { document.title = UTF8ToString(title); });
EM_JS(void, tellPrompt, (int prompt), { Module.leaper.prompt(prompt); });
EM_JS(void, detachHost, (), { Module.leaper.attach(0); });
// The local time of day, in hundredths of a second since midnight.
EM_JS(double, localHundredths, (), {
  const d = new Date();
  return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 100 + Math.floor(d.getMilliseconds() / 10);
});

// A key's identity for the repeat: its physical code (its name where the browser gives no code), hashed.
std::uint32_t keyIdentity(std::string_view key, std::string_view code) {
  std::uint32_t h = 2166136261u;
  for (char c : code.empty() ? key : code) h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
  return h;
}

// ARGB as 32-bit numbers to the canvas's byte order R, G, B, A (a little-endian ABGR number).
std::uint32_t canvasPixel(std::uint32_t argb) {
  return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

constexpr EM_BOOL kHandled = EM_TRUE;

// A flash made longer ago than this is dropped rather than shown late: six frames at 60 Hz, twice the window's
// three refreshes, since the page's frames come when the browser's busy main thread gives them.
constexpr Nanos kFlashLag = std::chrono::milliseconds(100);

// How far before the moment a resting worklet is woken its first block starts.
constexpr Nanos kWakeMargin = std::chrono::milliseconds(5);

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* e, void* host) {
  return static_cast<WebPlatform*>(host)->keyDown(e->key, e->code, e->ctrlKey != 0, e->altKey != 0,
                                                  e->shiftKey != 0, e->repeat != 0)
             ? kHandled
             : EM_FALSE;
}

EM_BOOL onKeyUp(int, const EmscriptenKeyboardEvent* e, void* host) {
  static_cast<WebPlatform*>(host)->keyUp(e->key, e->code);
  return EM_FALSE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* host) {
  static_cast<WebPlatform*>(host)->focusLost();
  return EM_FALSE;
}

}  // namespace

live::FlashKeeper pageFlashKeeper() {
  return live::FlashKeeper(video::blankFrame(), [] {
    return std::chrono::duration_cast<Nanos>(std::chrono::duration<double, std::milli>(emscripten_get_now()));
  });
}

WebPlatform::WebPlatform(machine::Devices& devices, WebOptions options, live::FlashKeeper& flashes)
    : devices_(devices),
      options_(std::move(options)),
      startMs_(emscripten_get_now()),
      player_(std::move(options_.script), devices, cut_,
              [this](int x, int y) { stick_.place(x, y); }),
      end_(cut_, devices.keys, *this),
      flashes_(flashes),
      gain_(sound::loudnessGain(options_.volume)) {
  attachHost(this);
  showTitle();
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, onKeyDown);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, onKeyUp);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onBlur);
}

WebPlatform::~WebPlatform() {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, nullptr);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, nullptr);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  detachHost();
}

Nanos WebPlatform::elapsed() const {
  return std::chrono::duration_cast<Nanos>(std::chrono::duration<double, std::milli>(emscripten_get_now() - startMs_));
}

// ---- the game's side

void WebPlatform::announceChanges() {
  if (const auto version = devices_.display.version(); version != announcedVersion_) {
    announcedVersion_ = version;
    // Time may pass from here: the states made so far belong to an instant that is over.
    flashes_.instantEnds();
    requestFrame();
  }
  if (soundResting_ && devices_.tones.lastEnd() != restingToneEnd_) {
    soundResting_ = false;
    soundWokenAt_ = elapsed();
    wakeSound();
  }
}

void WebPlatform::deliverHeldKey() {
  if (held_.action.kind == live::KeyAction::Kind::Press) devices_.keys.press(held_.action.key);
  for (std::uint8_t c : held_.characters) devices_.keys.type(c);
}

void WebPlatform::deliverDue() {
  const Nanos now = elapsed();
  player_.deliverUpTo(now);
  for (int n = typematic_.takeDue(now); n > 0 && player_.delivering(); --n) deliverHeldKey();
}

std::optional<Nanos> WebPlatform::nextDue() const {
  std::optional<Nanos> due = player_.delivering() ? typematic_.nextAt() : std::nullopt;
  if (const auto scripted = player_.nextAt()) due = due ? std::min(*due, *scripted) : *scripted;
  return due;
}

void WebPlatform::sleepUntil(std::optional<Nanos> deadline) {
  const std::optional<Nanos> waitEnd = deadline;
  if (const auto due = nextDue()) deadline = deadline ? std::min(*deadline, *due) : *due;
  sleep_ = deadline ? Sleep::Timed : Sleep::ForKey;
  sleepEnd_ = deadline.value_or(Nanos{0});
  if (!deadline) {
    sleepInBrowser(-1);
  } else {
    const double ms = std::chrono::duration<double, std::milli>(*deadline - elapsed()).count();
    sleepInBrowser(std::max(ms, 0.0));
  }
  sleep_ = Sleep::Awake;
  // The browser wakes the game late: what fell due during the wait, before its end, happens now, before the game
  // goes on from the wait's end (a dump shows the screen as the wait left it, as headless).
  if (waitEnd) player_.deliverUpTo(std::min(elapsed(), *waitEnd - Nanos{1}));
}

Nanos WebPlatform::now() {
  announceChanges();
  return chain_.now();
}

void WebPlatform::poll() {
  announceChanges();
  end_.poll();
}

void WebPlatform::waitUntil(Nanos deadline) {
  announceChanges();
  const bool ahead = deadline > chain_.now();
  end_.waitUntil(deadline);
  if (ahead) chain_.waited(deadline, elapsed());
}

void WebPlatform::waitForKey() {
  announceChanges();
  const bool blocks = devices_.keys.empty();
  end_.waitForKey();
  if (blocks) chain_.keyCame(elapsed());
}

machine::TimeOfDay WebPlatform::timeOfDay() {
  return machine::TimeOfDay::afterMidnight(static_cast<long long>(localHundredths()));
}

machine::StickSample WebPlatform::sampleStick() { return stick_.sample(); }

void WebPlatform::finish() {
  // What is due at this instant still happens (a dump shows the screen the end left); nothing later.
  end_.finish();
  player_.stop();
}

// ---- the page's side, while the game sleeps

void WebPlatform::present(double frameMs) {
  // After the end the canvas keeps the last screen it showed: the end's own clearing is not shown, as a window
  // closes instead.
  if (end_.ended() || !flashes_.due(devices_.display)) return;
  // A flash stays on the canvas through the whole animation frame after its own (frames are told apart by their
  // time: the browser may run its animation callbacks twice for one frame), so that a frame the browser drops,
  // or shows only with the one after it, cannot take the flash away unseen.
  if (flashFrameMs_) {
    if (frameMs <= *flashFrameMs_ || !frameAfterFlashMs_ || frameMs <= *frameAfterFlashMs_) {
      if (frameMs > *flashFrameMs_ && !frameAfterFlashMs_) frameAfterFlashMs_ = frameMs;
      requestFrame();
      return;
    }
    flashFrameMs_.reset();
    frameAfterFlashMs_.reset();
  }
  const long flashesBefore = flashes_.shown();
  flashes_.next(kFlashLag, devices_.display, frame_);
  if (flashes_.shown() != flashesBefore) flashFrameMs_ = frameMs;
  const auto& argb = converter_.convert(frame_);
  rgba_.resize(argb.size());
  std::transform(argb.begin(), argb.end(), rgba_.begin(), canvasPixel);
  drawPicture(rgba_.data(), converter_.size().width, converter_.size().height);
  showPrompt(frame_);
  // A flash is followed by the latest state, at the next frame.
  if (flashes_.due(devices_.display)) requestFrame();
}

void WebPlatform::showPrompt(const video::Frame& frame) {
  if (!followPrompts_) return;
  const live::PagePrompt prompt = live::promptOnScreen(frame);
  if (prompt == shownPrompt_) return;
  shownPrompt_ = prompt;
  tellPrompt(static_cast<int>(prompt));
}

void WebPlatform::followPrompts(bool on) {
  followPrompts_ = on;
  shownPrompt_.reset();
  if (on) showPrompt(devices_.display.state());
}

void WebPlatform::showTitle() {
  std::string title = live::windowTitle(told_, stick_.steering());
  if (title == shownTitle_) return;
  shownTitle_ = std::move(title);
  setTitle(shownTitle_.c_str());
}

void WebPlatform::controlChosen(machine::PlayerControl control) {
  told_.control = control;
  showTitle();
}

void WebPlatform::pauseChanged(bool paused) {
  told_.paused = paused;
  showTitle();
}

// The worklet cannot wait for the game: its samples lie a whole block and the margin behind the clock.
static sound::AudioClock soundClock(int sampleRate) {
  const Nanos block = sound::framesToNanos(kSoundBlockFrames, sampleRate);
  return sound::AudioClock(sampleRate, sound::AudioClock::leadWithoutWaits(block),
                           leaper::sound::synthesisReach(sampleRate));
}

void WebPlatform::soundStarted(int sampleRate) {
  sampleRate_ = sampleRate;
  audioClock_.emplace(soundClock(sampleRate));
  // Sound that starts in the middle of a run plays from now, and a tone that has just begun.
  audioClock_->startFrom(sound::earliestStart(elapsed()));
}

Nanos WebPlatform::nextBlockStart(sound::AudioClock& clock, Nanos now, int frames) const {
  // After a rest the samples start again from the tone that woke them, so none of it is lost; the clock follows
  // the requests from there on.
  if (soundWokenAt_) clock.startFrom(*soundWokenAt_ - kWakeMargin);
  return clock.blockStart(now, frames, now, sound::firstToneOf(devices_.tones));
}

double WebPlatform::soundBlockWaits(int frames) const {
  if (!audioClock_) return -1.0;
  const Nanos now = elapsed();
  // Where the next block would lie (the clock's copy is placed as the block would place it).
  sound::AudioClock preview = *audioClock_;
  const Nanos end = nextBlockStart(preview, now, frames) + sound::framesToNanos(frames, sampleRate_) + preview.reach();
  const auto ms = [](Nanos span) { return std::max(std::chrono::duration<double, std::milli>(span).count(), 0.1); };
  switch (sleep_) {
    case Sleep::Timed:
      // Nothing starts before the sleep's end; a sleep whose end has come must let the game run first.
      if (sleepEnd_ >= end) return -1.0;
      return sleepEnd_ <= now ? 0.0 : ms(sleepEnd_ - now);
    case Sleep::ForKey:
      // A key may come at any moment, and a tone with it: settled up to the clock.
      return end <= now ? -1.0 : ms(end - now);
    case Sleep::Awake:
      break;
  }
  return -1.0;
}

const float* WebPlatform::renderSound(int frames) {
  samples_.assign(static_cast<std::size_t>(std::max(frames, 0)), 0.0F);
  if (!audioClock_) return samples_.data();
  const Nanos now = elapsed();
  const Nanos start = nextBlockStart(*audioClock_, now, frames);
  soundWokenAt_.reset();
  const auto firstTone = sound::firstToneOf(devices_.tones);
  const std::span<float> out(samples_);
  devices_.tones.render(start, sampleRate_, out);
  audioClock_->blockRendered(firstTone);
  const Nanos end = start + sound::framesToNanos(frames, sampleRate_);
  // Silent, with nothing to come and nothing heard for a while (as a window's stream closes): the worklet rests
  // until a tone wakes it. While the game plays, its stream runs on, so that its place stays where it was.
  const Nanos lastEnd = devices_.tones.lastEnd();
  if (sound::closesAt(lastEnd, Nanos{0}) <= end &&
      std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0F; })) {
    soundResting_ = true;
    restingToneEnd_ = lastEnd;
    return nullptr;
  }
  sound::spreadToChannels(std::span<const float>(out), gain_, 1, samples_.data());
  return samples_.data();
}

bool WebPlatform::keyDown(const char* key, const char* code, bool ctrl, bool alt, bool shift, bool repeat) {
  if (const auto direction = live::standInDirection(key, code))
    stick_.keyChanged(static_cast<int>(keyIdentity(key, code)), *direction, true);
  const live::BrowserKeyAction action = live::browserKeyAction(key, ctrl, alt, shift);
  // The page's own full-screen toggle (web/page/layout.js) answers Alt+Enter.
  const bool delivers = action.delivers() && action.action.kind != live::KeyAction::Kind::ToggleFullscreen;
  // The browser's own repeat is ignored: the PC's repeat stands instead.
  if (repeat) return delivers;
  // Every key that goes down ends the repeat of the one before; those that deliver nothing do not repeat.
  typematic_.press(keyIdentity(key, code), elapsed(), delivers);
  if (!delivers) return false;
  held_ = action;
  if (player_.delivering()) {
    deliverHeldKey();
    wakeGame();
  }
  return true;
}

void WebPlatform::keyUp(const char* key, const char* code) {
  if (const auto direction = live::standInDirection(key, code))
    stick_.keyChanged(static_cast<int>(keyIdentity(key, code)), *direction, false);
  typematic_.release(keyIdentity(key, code));
}

void WebPlatform::focusLost() {
  typematic_.stop();
  stick_.releaseKeys();
}

void WebPlatform::typeText(const char* utf8) {
  if (!player_.delivering()) return;
  const std::vector<std::uint8_t> characters = live::typedText(utf8);
  if (characters.empty()) return;
  for (std::uint8_t c : characters) devices_.keys.type(c);
  wakeGame();
}

void WebPlatform::padAttached(int id, const char* name, int rawX, int rawY) {
  stick_.attach(id, name, rawX, rawY);
  showTitle();
}

void WebPlatform::padDetached(int id) {
  stick_.detach(id);
  showTitle();
}

void WebPlatform::padAxis(int id, int axis, int raw) { stick_.axisMoved(id, axis, raw); }

void WebPlatform::padButton(int id, live::ControllerButton button, bool pressed) {
  const auto key = stick_.buttonChanged(id, button, pressed);
  if (!key || !player_.delivering()) return;
  devices_.keys.press(*key);
  wakeGame();
}

}  // namespace leaper::platform::web
