// The page's calls into its platform (leaper.js calls them with the platform's address it was given).
#include <emscripten.h>

#include <array>
#include <cstddef>

#include "platform/live/stick_mapping.hpp"
#include "platform/web/web_platform.hpp"

namespace {

using leaper::platform::live::ControllerButton;
using leaper::platform::web::WebPlatform;

// A gamepad's buttons by the page's numbers (web/page/pads.js's kPadButtons).
constexpr std::array<ControllerButton, 11> kPadButtons{
    ControllerButton::Other,    ControllerButton::Start,    ControllerButton::Back,      ControllerButton::DpadUp,
    ControllerButton::DpadDown, ControllerButton::DpadLeft, ControllerButton::DpadRight, ControllerButton::A,
    ControllerButton::B,        ControllerButton::X,        ControllerButton::Y,
};

}  // namespace

extern "C" {
// The page's calls, with the platform's address that leaper.js was given.
EMSCRIPTEN_KEEPALIVE void leaper_present(WebPlatform* host, double frameMs) { host->present(frameMs); }
// Until this call the platform has no audio clock and leaper_render_sound gives blocks of zeros; a
// second call replaces the clock with one for the new rate.
EMSCRIPTEN_KEEPALIVE void leaper_sound_started(WebPlatform* host, int sampleRate) { host->soundStarted(sampleRate); }
// The samples stay the platform's: the next call fills the same buffer again, so the page must be
// done with them by then. Null means that the worklet may rest until the platform wakes it.
EMSCRIPTEN_KEEPALIVE const float* leaper_render_sound(WebPlatform* host, int frames) {
  return host->renderSound(frames);
}
// In milliseconds: -1 when there is nothing to wait for, 0 when a sleep that is over must let the
// game run first, otherwise at least 0.1.
EMSCRIPTEN_KEEPALIVE double leaper_sound_block_waits(WebPlatform* host, int frames) {
  return host->soundBlockWaits(frames);
}
// A key sent this way has no physical code, so its name alone identifies it: the release must give
// the same name as the press to end the repeat. No modifiers are held, so "c" types a letter and
// never breaks.
EMSCRIPTEN_KEEPALIVE void leaper_key(WebPlatform* host, const char* key, int down) {
  if (down != 0)
    host->keyDown(key, "", false, false, false, false);
  else
    host->keyUp(key, "");
}
EMSCRIPTEN_KEEPALIVE void leaper_text(WebPlatform* host, const char* text) { host->typeText(text); }
EMSCRIPTEN_KEEPALIVE void leaper_pad_attached(WebPlatform* host, int id, const char* name, int x, int y) {
  host->padAttached(id, name, x, y);
}
EMSCRIPTEN_KEEPALIVE void leaper_pad_detached(WebPlatform* host, int id) { host->padDetached(id); }
EMSCRIPTEN_KEEPALIVE void leaper_pad_axis(WebPlatform* host, int id, int axis, int raw) {
  host->padAxis(id, axis, raw);
}
EMSCRIPTEN_KEEPALIVE void leaper_pad_button(WebPlatform* host, int id, int button, int pressed) {
  // A number outside the table becomes Other instead of reading past its end: 3 gives DpadUp,
  // while -1 and 11 give Other.
  const bool known = button >= 0 && static_cast<std::size_t>(button) < kPadButtons.size();
  host->padButton(id, known ? kPadButtons[static_cast<std::size_t>(button)] : ControllerButton::Other, pressed != 0);
}
// Replaces the settings as a whole, where leaper_change_setting reads one line over those that
// stand.
EMSCRIPTEN_KEEPALIVE void leaper_apply_settings(WebPlatform* host, const char* text) { host->applySettings(text); }
EMSCRIPTEN_KEEPALIVE void leaper_change_setting(WebPlatform* host, const char* name, const char* value) {
  host->changeSetting(name, value);
}
EMSCRIPTEN_KEEPALIVE void leaper_set_pace(WebPlatform* host, int pace) { host->setPace(pace); }
// Runs at the fastest pace until the game's next poll, which pauses it again; like
// leaper_set_pace, it does nothing unless the run is watchable.
EMSCRIPTEN_KEEPALIVE void leaper_step(WebPlatform* host) { host->step(); }
// Switching on forgets the prompt last told, so the page hears the present one at once even if it
// has not changed.
EMSCRIPTEN_KEEPALIVE void leaper_follow_prompts(WebPlatform* host, int on) { host->followPrompts(on != 0); }
// For the measurements: the screen's flashes shown so far, and dropped.
EMSCRIPTEN_KEEPALIVE double leaper_flashes_shown(WebPlatform* host) { return static_cast<double>(host->flashesShown()); }
EMSCRIPTEN_KEEPALIVE double leaper_flashes_dropped(WebPlatform* host) {
  return static_cast<double>(host->flashesDropped());
}
}
