// The window platform. The game runs on a thread of its own and is the only caller of the Host interface; the
// main thread runs SDL's event loop: it hands keys to the key queue, reads the joystick, delivers scripted events
// at their real times, notices the window closing and the stop signals, and presents the screen when it has
// changed. It sleeps in SDL's event wait to the next thing it has to do; the game thread wakes it with an event
// when the screen has changed or the run has ended, and the stop signals' watcher when one has come. The window
// comes first, with its first frame; the joystick and the sound output the window is given are started after it.
// What the keys deliver, the screen held after the end, screenshots and statistics are pieces of their own beside
// this file.
#include "platform/sdl/sdl_platform.hpp"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/live/flash_keeper.hpp"
#include "platform/live/page_prompt.hpp"
#include "platform/live/pad_prompts.hpp"
#include "platform/live/window_title.hpp"
#include "platform/run/script_player.hpp"
#include "platform/window/game_thread.hpp"
#include "platform/sdl/screen_hold.hpp"
#include "platform/window/screenshot.hpp"
#include "platform/sdl/sdl_joystick.hpp"
#include "platform/sdl/sdl_library.hpp"
#include "platform/sdl/sdl_video.hpp"
#include "platform/window/settings_file.hpp"
#include "platform/window/signal_watcher.hpp"
#include "platform/sdl/window_keyboard.hpp"
#include "platform/sdl/window_stats.hpp"
#include "machine/input/key_codes.hpp"
#include "machine/program_end.hpp"
#include "machine/sound/tone_timeline.hpp"
#include "machine/video/video_memory.hpp"

namespace leaper::platform::sdl {
namespace {

using Clock = std::chrono::steady_clock;
using machine::ExitStatus;
using machine::Nanos;
using namespace std::chrono_literals;

// With nothing else to do the event loop still looks at the clock this often (SDL's wait takes at most a second).
constexpr Nanos kLongestWait = 1000ms;
// While the sound output needs the main thread's looks (SDL's device, open), it is looked at this often, so that
// silence closes it in time.
constexpr Nanos kAudioCheck = 100ms;
constexpr const char* kWindowClosed = "the window was closed";
// With a joystick present its device is read this often (SDL's own polling would wake every millisecond).
constexpr Nanos kJoystickPeriod = 8ms;

// How long the title (and, in full screen, the notice) says what a sound key did.
constexpr Nanos kSoundWordShown = 1500ms;

// A flash made longer ago than this many frame periods is dropped rather than shown late.
constexpr int kFlashLagFrames = 3;

}  // namespace

struct SdlPlatform::Impl {
  Impl(machine::Devices& d, const WindowOptions& o, live::FlashKeeper& f, const sound::OutputFactory& opener,
       std::function<sound::OutputFactory(int)> openerAt)
      : options(o),
        openSound(opener),
        soundAt(std::move(openerAt)),
        muted(o.mute),
        volume(o.volume),
        devices(d),
        start(Clock::now()),
        video(o),
        frontier(start),
        player(o.script, d, cutState, [this](int x, int y) { joystick.setPosition(x, y); }),
        flashes(f),
        game(d.keys, cutState, frontier, [this] { wakeMainThread(); }, start, o.pace) {
    wakeEvent = SDL_RegisterEvents(2);
    stopEvent = wakeEvent + 1;
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    keepStats = std::getenv("LEAPER_FRAME_STATS") != nullptr;
    video.keepTimes(keepStats);
    present();
    SdlLibrary::startJoysticks();
    startSound(openSound);
    // A signal that came before is pending still, and is told at once.
    signals.emplace([this] {
      SDL_Event event{};
      event.type = stopEvent;
      SDL_PushEvent(&event);
    });
  }

  Nanos elapsed() const { return Clock::now() - start; }

  // ---- the game thread's side

  // Tells the sound output that the timeline may have changed (an output that needs the main thread for a tone
  // just scheduled wakes it), and wakes the main thread when the screen has changed since it was last told.
  void announceScreen() {
    {
      std::lock_guard lock(audioMutex);
      if (audio) audio->noticeTimeline();
    }
    const auto version = devices.display.version();
    if (version == announcedVersion) return;
    announcedVersion = version;
    flashes.instantEnds();
    wakeMainThread();
  }

  // What the game tells the host for the title; the main thread shows it.
  void tell(const std::function<void(live::GameTold&)>& change) {
    {
      std::lock_guard lock(toldMutex);
      change(told);
    }
    wakeMainThread();
  }

  void wakeMainThread() {
    if (wakePending.exchange(true)) return;
    SDL_Event event{};
    event.type = wakeEvent;
    SDL_PushEvent(&event);
  }

  // ---- the main thread's side

  // The sound output from `factory`, unless muted (a playback watched faster than it was played is silent too).
  void startSound(const sound::OutputFactory& factory) {
    if (muted || !factory || options.pace != 1) return;
    auto opened = factory(sound::OutputWiring{devices.tones, [this] { return elapsed(); }, frontier,
                                              [this] { wakeMainThread(); }});
    std::lock_guard lock(audioMutex);
    audio = std::move(opened);
    looks = audio ? audio->mainThreadLooks() : nullptr;
  }

  void stopSound() {
    std::lock_guard lock(audioMutex);
    if (!audio) return;
    audio->stopAndDescribe();
    audio.reset();
    looks = nullptr;
  }

  // The window's sound keys: the sound muted or back, or louder or softer (the output opened again at the new
  // loudness); the choice is kept in the player's settings.
  void soundKey(WindowKeyboard::WindowKey key) {
    if (key == WindowKeyboard::WindowKey::ToggleMute) {
      muted = !muted;
      options.settings.mute = muted;
      stopSound();
      startSound(soundAt ? soundAt(volume) : openSound);
    } else {
      volume = live::steppedVolume(volume, key == WindowKeyboard::WindowKey::Louder);
      options.settings.volume = volume;
      if (soundAt && !muted) {
        stopSound();
        startSound(soundAt(volume));
      }
    }
    soundWord = muted ? std::string("sound off") : "volume " + std::to_string(volume);
    soundWordUntil = elapsed() + kSoundWordShown;
    if (options.settingsPath.empty()) return;
    if (const auto why = window::saveSettings(options.settingsPath, options.settings))
      std::fprintf(stderr, "leaper: the settings are not kept: %s\n", why->c_str());
  }

  void cut(ExitStatus how, std::string reason) { game.cut(how, std::move(reason)); }

  void eventLoop() {
    while (!game.finished()) {
      const Nanos now = elapsed();
      Nanos wake = now + (joystick.present()            ? kJoystickPeriod
                          : looks && looks->needsLooks() ? kAudioCheck
                                                      : kLongestWait);
      // Only what will really be done counts: once the run has ended nothing is delivered or shown, and a due
      // event or frame left waiting would turn the wait into a busy loop until the game thread has finished.
      if (const auto next = player.nextAt(); next && !game.ended()) wake = std::min(wake, *next / options.pace);
      if (!hidden && !game.ended() && needsPresent()) wake = std::min(wake, nextPresent);
      if (const auto next = keyboard.nextRepeatAt()) wake = std::min(wake, *next);
      if (soundWordUntil) wake = std::min(wake, *soundWordUntil);
      const int timeout = millisecondsUntil(now, wake);
      SDL_Event event;
      if (timeout == 0 ? SDL_PollEvent(&event) != 0 : SDL_WaitEventTimeout(&event, timeout) != 0) handle(event);
      SDL_JoystickUpdate();
      // The rest of what that wait (or poll) fetched: taken from SDL's queue without asking the display again
      // for each one (what comes meanwhile wakes the next wait at once).
      while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(event);
      showTitle();
      if (looks) looks->update(elapsed());
      // Scripted events due by now, in their order; none once the run is over.
      if (!game.ended()) deliverScript();
      keyboard.deliverRepeats(elapsed());
      // A screen held on view after the end is shown once the game thread has finished.
      if (game.ended() && !hidden && !holdFor) {
        video.hide();
        hidden = true;
      }
      if (!hidden && !game.ended() && needsPresent() && elapsed() >= nextPresent) present();
    }
  }

  // The title, when what the game told or what steers the joystick has changed it.
  void showTitle() {
    live::GameTold now;
    {
      std::lock_guard lock(toldMutex);
      now = told;
    }
    // A sound key's word stands for a moment over what the gamepad offers.
    if (soundWordUntil && elapsed() >= *soundWordUntil) {
      soundWord.clear();
      soundWordUntil.reset();
    }
    const std::string hint = soundWord.empty() ? padHint() : soundWord;
    std::string title = live::windowTitle(now, joystick.steering(), hint);
    if (title == shownTitle) return;
    video.setTitle(title);
    shownTitle = std::move(title);
    // Beside the picture too, where the title does not show (full screen): drawn at the next frame.
    video.setNotice(now.paused ? std::string("Paused - any key goes on") : hint);
    repaint = true;
  }

  // At a line prompt, what the gamepad offers and how to type it, for the title.
  std::string padHint() const {
    if (!joystick.present() || (shownPrompt != live::PagePrompt::Name && shownPrompt != live::PagePrompt::Number))
      return {};
    return pads.help(shownPrompt);
  }

  // A button of the steering controller pressed: what it types at the prompt the window shows.
  void padPressed(live::ControllerButton button) {
    shownPrompt = live::promptOnScreen(frame);
    const live::KeyAction action = pads.press(shownPrompt, button);
    if (action.kind == live::KeyAction::Kind::Press) devices.keys.press(action.key);
    if (action.kind == live::KeyAction::Kind::Type) devices.keys.type(action.character);
  }

  // Keeps the screen the program held on view after its end (game.ended() orders holdFor and heldFrame, which
  // the game thread wrote before its end).
  void holdEnd() {
    if (!game.ended() || !holdFor || cutState.isCut() || hidden) return;
    holdOnView(video, heldFrame, *holdFor, stopEvent);
  }

  // The scripted events due by now. A cut that one of them makes (`close`, an unwritable dump) wakes the game's
  // waits as any other cut does: a key wait would otherwise sleep on.
  void deliverScript() {
    if (player.deliverUpTo(elapsed() * options.pace)) game.wakeWaits();
  }

  bool needsPresent() const { return repaint || flashes.due(devices.display); }

  void present() {
    const Nanos began = elapsed();
    flashes.next(kFlashLagFrames * video.framePeriod(), devices.display, frame);
    video.present(frame, repaint);
    repaint = false;
    // What the game asks for, which the gamepad's buttons (and the extra hop keys) answer, as the screen shows it.
    if (joystick.present() || options.settings.wasdHops) shownPrompt = live::promptOnScreen(frame);
    nextPresent = video.presentsWait() ? elapsed() : began + video.framePeriod();
  }

  void handle(const SDL_Event& event) {
    if (event.type == wakeEvent) {
      wakePending.store(false);
      return;
    }
    if (event.type == stopEvent) {
      cut(ExitStatus::Cut, "stopped by a signal");
      return;
    }
    if (const auto button = joystick.handle(event); button && !cutState.isCut() && !game.ended()) padPressed(*button);
    const WindowKeyboard::WindowKey windowKey = keyboard.handle(event, elapsed());
    switch (windowKey) {
      case WindowKeyboard::WindowKey::Screenshot:
        window::takeScreenshot(devices.display);
        break;
      case WindowKeyboard::WindowKey::ToggleFullscreen:
        video.toggleFullscreen();
        repaint = true;
        break;
      case WindowKeyboard::WindowKey::ToggleMute:
      case WindowKeyboard::WindowKey::Louder:
      case WindowKeyboard::WindowKey::Softer:
        soundKey(windowKey);
        break;
      case WindowKeyboard::WindowKey::None:
        break;
    }
    switch (event.type) {
      case SDL_QUIT:
        cut(ExitStatus::Cut, kWindowClosed);
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            cut(ExitStatus::Cut, kWindowClosed);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            keyboard.focusLost();
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            repaint = true;
            break;
          default:
            break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        repaint = true;
        break;
      default:
        break;
    }
  }

  WindowOptions options;
  sound::OutputFactory openSound;
  std::function<sound::OutputFactory(int)> soundAt;
  bool muted;  // the main thread's own, as are the two above
  int volume;
  std::string soundWord;  // what the last sound key did, shown in the title and beside the picture until then
  std::optional<Nanos> soundWordUntil;
  machine::Devices& devices;
  Clock::time_point start;
  SdlLibrary library{options.verbose};
  SdlVideo video;
  SdlJoystick joystick;
  run::CutState cutState;
  Uint32 wakeEvent = 0;
  Uint32 stopEvent = 0;
  bool keepStats = false;

  // The game thread's own.
  std::uint64_t announcedVersion = 0;

  // How far the game has settled the tone timeline: written by the game thread's waits, read by the audio
  // callback, so it outlives both.
  sound::TimelineFrontier frontier;
  // Started with the window, stopped once the game thread has finished; its main-thread looks, if it needs them
  // (the main thread's own).
  // The output may be replaced on the main thread (the sound keys) while the game thread tells it of the timeline.
  std::mutex audioMutex;
  std::unique_ptr<sound::SoundOutput> audio;  // under audioMutex
  sound::MainThreadLooks* looks = nullptr;

  // Shared between the threads.
  std::atomic<bool> wakePending{false};
  std::mutex toldMutex;
  live::GameTold told;  // under toldMutex

  // The main thread's own.
  run::ScriptPlayer player;
  WindowKeyboard keyboard{devices.keys, [this] { return !cutState.isCut() && !game.ended(); },
                          [this] { return options.settings.wasdHops && shownPrompt == live::PagePrompt::Play; }};
  video::Frame frame;
  bool repaint = true;
  bool hidden = false;
  std::string shownTitle = "Leaper";  // as the window opens
  live::PadPrompts pads;
  live::PagePrompt shownPrompt = live::PagePrompt::None;  // as the last frame shown asks
  Nanos nextPresent{0};

  // Tells the main thread of the stop signals; started once the window and its events are there.
  std::optional<window::SignalWatcher> signals;

  // What the game thread shows: the display's watcher, which outlives the game thread.
  live::FlashKeeper& flashes;

  // Written by the game thread before its end (holdScreen), read by the main thread after it.
  std::optional<Nanos> holdFor;
  video::Frame heldFrame;

  // Last, so that its thread is joined before anything it uses goes.
  window::GameThread game;
};

live::FlashKeeper windowFlashKeeper() {
  return live::FlashKeeper(video::blankFrame(), [] {
    return std::chrono::duration_cast<Nanos>(std::chrono::steady_clock::now().time_since_epoch());
  });
}

SdlPlatform::SdlPlatform(machine::Devices& devices, const WindowOptions& options, live::FlashKeeper& flashes,
                         const sound::OutputFactory& openSound, std::function<sound::OutputFactory(int)> soundAt)
    : impl_(std::make_unique<Impl>(devices, options, flashes, openSound, std::move(soundAt))) {}

SdlPlatform::~SdlPlatform() = default;

void SdlPlatform::run(const std::function<void()>& game) {
  Impl& p = *impl_;
  p.game.start(game);
  p.eventLoop();
  p.holdEnd();
  p.game.join();
  std::optional<std::string> audioReport;
  if (p.audio) audioReport = p.audio->stopAndDescribe();
  p.looks = nullptr;
  p.audio.reset();
  p.video.hide();
  if (p.keepStats) printWindowStats(p.video, p.flashes, audioReport);
  // Why the run was cut goes to the terminal, as headless; closing the window is the player's own doing.
  if (p.cutState.isCut() && p.cutState.reason() != kWindowClosed)
    std::fprintf(stderr, "leaper: %s\n", p.cutState.reason().c_str());
}

Nanos SdlPlatform::now() {
  impl_->announceScreen();
  return impl_->game.now();
}

void SdlPlatform::waitUntil(Nanos deadline) {
  impl_->announceScreen();
  impl_->game.waitUntil(deadline);
}

void SdlPlatform::waitForKey() {
  impl_->announceScreen();
  impl_->game.waitForKey();
}

void SdlPlatform::poll() {
  impl_->announceScreen();
  impl_->game.poll();
}

machine::TimeOfDay SdlPlatform::timeOfDay() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto sinceSecond = now - system_clock::from_time_t(seconds);
  const int hundredths = std::clamp(static_cast<int>(duration_cast<milliseconds>(sinceSecond).count() / 10), 0, 99);
  return machine::TimeOfDay{local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), hundredths};
}

machine::StickSample SdlPlatform::sampleStick() { return impl_->joystick.sample(); }

machine::StartupDisplay SdlPlatform::startupDisplay() { return impl_->options.display; }

void SdlPlatform::holdScreen(Nanos atMost) {
  impl_->devices.display.copyTo(impl_->heldFrame);
  impl_->holdFor = atMost;
}

void SdlPlatform::controlChosen(machine::PlayerControl control) {
  impl_->tell([control](live::GameTold& t) { t.control = control; });
}

void SdlPlatform::pauseChanged(bool paused) {
  impl_->tell([paused](live::GameTold& t) { t.paused = paused; });
}

void SdlPlatform::waitOutside(Nanos length) { impl_->game.waitOutside(length); }

void SdlPlatform::finish() {
  impl_->player.stop();
  impl_->game.finish();
}

}  // namespace leaper::platform::sdl
