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
EM_JS(void, tellSettings, (const char* text, int mute, int volume, int hops),
      { Module.leaper.settings(UTF8ToString(text), mute !== 0, volume, hops !== 0); });
EM_JS(void, tellPace, (int pace), { Module.leaper.paceChanged(pace); });
EM_JS(void, tellPaused, (int paused), { Module.leaper.paused(paused !== 0); });
EM_JS(void, tellPadHelp, (const char* text), { Module.leaper.padHelp(UTF8ToString(text)); });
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

// At the fastest pace the game hands the browser its turn this often.
constexpr Nanos kFastestSlice = std::chrono::milliseconds(12);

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

Nanos WebPlatform::realElapsed() const {
  return std::chrono::duration_cast<Nanos>(std::chrono::duration<double, std::milli>(emscripten_get_now() - startMs_));
}

Nanos WebPlatform::elapsed() const { return pace_.now(realElapsed()); }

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
  sleepPaced(deadline);
  sleep_ = Sleep::Awake;
  // The browser wakes the game late: what fell due during the wait, before its end, happens now, before the game
  // goes on from the wait's end (a dump shows the screen as the wait left it, as headless).
  if (waitEnd) player_.deliverUpTo(std::min(elapsed(), *waitEnd - Nanos{1}));
}

void WebPlatform::sleepPaced(std::optional<Nanos> deadline) {
  if (!deadline) return sleepInBrowser(-1);
  const Nanos real = realElapsed();
  const auto wake = pace_.realWhen(real, *deadline);
  // Standing still: until the page changes the pace (which wakes the game).
  if (!wake) return sleepInBrowser(-1);
  if (pace_.pace() == live::RunClock::kFastest) {
    pace_.skipTo(*deadline);
    // As fast as can be, yet the browser gets its turn (frames, the page's buttons) about once a frame.
    if (real - lastYield_ >= kFastestSlice) {
      lastYield_ = real;
      sleepInBrowser(0);
    }
    return;
  }
  const double ms = std::chrono::duration<double, std::milli>(*wake - real).count();
  sleepInBrowser(std::max(ms, 0.0));
}

void WebPlatform::useSettings(int volume) {
  gain_ = settings_.mute ? 0.0F : sound::loudnessGain(volume);
  tellSettings(live::settingsText(settings_).c_str(), settings_.mute ? 1 : 0, volume, settings_.wasdHops ? 1 : 0);
}

void WebPlatform::applySettings(const char* text) {
  settings_ = live::parseSettings(text);
  useSettings(options_.volumeGiven || !settings_.volume ? options_.volume : *settings_.volume);
}

void WebPlatform::changeSetting(const char* name, const char* value) {
  // The line read over the settings as they stand: the last line of a name counts.
  settings_ = live::parseSettings(live::settingsText(settings_) + name + " " + value + "\n");
  useSettings(settings_.volume.value_or(options_.volume));
}

void WebPlatform::setPace(int pace) {
  if (!options_.watchable) return;
  stepping_ = false;
  pace_.setPace(realElapsed(), pace);
  wakeGame();
}

void WebPlatform::step() {
  if (!options_.watchable) return;
  // As fast as can be until the game next reads the keys (in play, one step of the game), then still again.
  stepping_ = true;
  pace_.setPace(realElapsed(), live::RunClock::kFastest);
  wakeGame();
}

Nanos WebPlatform::now() {
  announceChanges();
  return chain_.now();
}

void WebPlatform::poll() {
  announceChanges();
  end_.poll();
  if (stepping_) {
    stepping_ = false;
    pace_.setPace(realElapsed(), live::RunClock::kPaused);
    tellPace(live::RunClock::kPaused);
  }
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
  if (const auto& at = options_.clock) {
    const long long start = ((at->hours * 60LL + at->minutes) * 60 + at->seconds) * 100 + at->hundredths;
    return machine::TimeOfDay::afterMidnight(start + chain_.now().count() / 10'000'000);
  }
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
    if (!frameAfterFlashMs_ && frameMs > *flashFrameMs_) frameAfterFlashMs_ = frameMs;
    if (!frameAfterFlashMs_ || frameMs <= *frameAfterFlashMs_) {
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
  if (followPrompts_ || stick_.attached() || settings_.wasdHops) showPrompt(live::promptOnScreen(frame_));
  // A flash is followed by the latest state, at the next frame.
  if (flashes_.due(devices_.display)) requestFrame();
}

void WebPlatform::showPrompt(live::PagePrompt prompt) {
  padPrompt_ = prompt;
  showPadHelp();
  if (!followPrompts_ || prompt == shownPrompt_) return;
  shownPrompt_ = prompt;
  tellPrompt(static_cast<int>(prompt));
}

void WebPlatform::showPadHelp() {
  std::string help = stick_.attached() ? pads_.help(padPrompt_) : std::string();
  showTitle();
  if (help == shownPadHelp_) return;
  shownPadHelp_ = std::move(help);
  tellPadHelp(shownPadHelp_.c_str());
}

void WebPlatform::followPrompts(bool on) {
  followPrompts_ = on;
  shownPrompt_.reset();
  if (on) showPrompt(live::promptOnScreen(devices_.display.state()));
}

void WebPlatform::showTitle() {
  const bool line = padPrompt_ == live::PagePrompt::Name || padPrompt_ == live::PagePrompt::Number;
  std::string title =
      live::windowTitle(told_, stick_.steering(), stick_.attached() && line ? pads_.help(padPrompt_) : std::string());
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
  // Beside the canvas at once, in the frame the browser draws next: a title is not seen everywhere.
  tellPaused(paused ? 1 : 0);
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
  // Without sound yet, or at another pace than 1x (silent), there is nothing to wait for.
  if (!audioClock_ || pace_.pace() != 1) return -1.0;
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
  // A run watched at any other pace than its own is silent: the worklet rests until a tone comes at 1x.
  if (pace_.pace() != 1) {
    soundResting_ = true;
    restingToneEnd_ = devices_.tones.lastEnd();
    return nullptr;
  }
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
  live::BrowserKeyAction action = live::browserKeyAction(key, ctrl, alt, shift);
  // With the extra hop keys on, W A S D hop in play as the cursor keys do (their letters are not typed then).
  if (settings_.wasdHops && padPrompt_ == live::PagePrompt::Play && !ctrl && !alt)
    if (const auto hop = live::extraHop(live::physicalKeyNamed(key)))
      action = live::BrowserKeyAction{{live::KeyAction::Kind::Press, *hop}, {}};
  // The window's own keys are the page's business: its full-screen toggle (web/page/layout.js) answers Alt+Enter,
  // and its sound has a button and a slider.
  const bool delivers = action.delivers() && !action.action.windowOwn();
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
  const bool was = stick_.attached();
  stick_.attach(id, name, rawX, rawY);
  if (!was && stick_.attached()) showPrompt(live::promptOnScreen(devices_.display.state()));
  showTitle();
}

void WebPlatform::padDetached(int id) {
  stick_.detach(id);
  showPadHelp();
}

void WebPlatform::padAxis(int id, int axis, int raw) { stick_.axisMoved(id, axis, raw); }

void WebPlatform::padButton(int id, live::ControllerButton button, bool pressed) {
  const auto pressedButton = stick_.buttonChanged(id, button, pressed);
  if (!pressedButton || !player_.delivering()) return;
  // The prompt the canvas shows is the one the player answers.
  const live::KeyAction action = pads_.press(padPrompt_, *pressedButton);
  showPadHelp();
  if (action.kind == live::KeyAction::Kind::Press) devices_.keys.press(action.key);
  else if (action.kind == live::KeyAction::Kind::Type) devices_.keys.type(action.character);
  else return;
  wakeGame();
}

}  // namespace leaper::platform::web
