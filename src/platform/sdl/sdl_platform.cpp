// The window platform. The game runs on a thread of its own and is the only caller of the Platform interface;
// the main thread runs SDL's event loop: it hands keys to the key queue, reads the joystick, delivers scripted
// events at their real times, notices the window closing and the stop signals, and presents the screen when it
// has changed. It sleeps in SDL's event wait to the next thing it has to do; the game thread wakes it with an
// event when the screen has changed or the run has ended. The window comes first, with its first frame; the
// sound device and the joystick are started after it.
#include "platform/sdl/sdl_platform.hpp"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/realtime/flash_keeper.hpp"
#include "platform/sdl/game_thread.hpp"
#include "platform/sdl/screenshot.hpp"
#include "platform/script_player.hpp"
#include "platform/realtime/key_map.hpp"
#include "platform/stop_signals.hpp"
#include "platform/realtime/typematic.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_joystick.hpp"
#include "platform/sdl/sdl_keys.hpp"
#include "platform/sdl/sdl_video.hpp"
#include "platform/sdl/video_driver.hpp"
#include "platform/sdl/x11_errors.hpp"
#include "screen/program_end.hpp"
#include "screen/input/key_codes.hpp"
#include "screen/sound/tone_timeline.hpp"
#include "screen/video/video_memory.hpp"

namespace leaper::platform::sdl {
namespace {

using Clock = std::chrono::steady_clock;
using screen::ExitStatus;
using screen::Nanos;
using namespace std::chrono_literals;

// The stop signals are blocked in every thread, so nothing wakes the event loop for them: it looks this often.
constexpr Nanos kSignalCheck = 100ms;
constexpr const char* kWindowClosed = "the window was closed";
// With a joystick present its device is read this often (SDL's own polling would wake every millisecond).
constexpr Nanos kJoystickPeriod = 8ms;

// A flash made longer ago than this many frame periods is dropped rather than shown late.
constexpr int kFlashLagFrames = 3;

// SDL for the lifetime of the platform, with its video alone at first; the hints must be set before it starts.
struct SdlLibrary {
  SdlLibrary() {
    // The stop signals are the platform's to handle.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    // The window's pixels are the display's own shared memory, not a texture of a renderer that would load
    // OpenGL first.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    endRunOnLostWindow();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    if (const auto refusal = refusalOf(driver ? driver : "", std::getenv("SDL_VIDEODRIVER") != nullptr)) {
      SDL_Quit();
      throw std::runtime_error(*refusal);
    }
  }
  ~SdlLibrary() { SDL_Quit(); }
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;
};

int millisecondsUntil(Nanos from, Nanos to) {
  if (to <= from) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(to - from).count();
  return static_cast<int>(std::min<std::int64_t>(ms, 1000));
}

std::string millisecondsText(Nanos t) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(t).count();
  char text[32];
  std::snprintf(text, sizeof text, "%.2f ms", static_cast<double>(micros) / 1000.0);
  return text;
}

}  // namespace

struct SdlPlatform::Impl {
  Impl(screen::Devices& d, const WindowOptions& o)
      : options(o),
        devices(d),
        start(Clock::now()),
        video(o),
        player(o.script, d, cutState, [this](int x, int y) { joystick.setPosition(x, y); }),
        flashes(d.display.state(), [this] { return elapsed(); }, kFlashLagFrames * video.framePeriod()),
        watching(d.display, flashes),
        game(d.keys, cutState, [this] { wakeMainThread(); }, start) {
    wakeEvent = SDL_RegisterEvents(1);
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    keepStats = std::getenv("LEAPER_FRAME_STATS") != nullptr;
    video.keepTimes(keepStats);
    present();
  }

  // The joystick and the game controllers once the window shows its first frame.
  void startJoysticks() {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) SDL_InitSubSystem(SDL_INIT_JOYSTICK);
  }

  Nanos elapsed() const { return Clock::now() - start; }

  // ---- the game thread's side

  // Wakes the main thread when the screen has changed since it was last told, or when a tone has been scheduled
  // while the sound device sleeps.
  void announceScreen() {
    if (audio != nullptr && audio->asleep()) {
      const Nanos lastEnd = devices.tones.lastEnd();
      if (lastEnd != announcedToneEnd) {
        announcedToneEnd = lastEnd;
        wakeMainThread();
      }
    }
    const auto version = devices.display.version();
    if (version == announcedVersion) return;
    announcedVersion = version;
    flashes.instantEnds();
    wakeMainThread();
  }

  void wakeMainThread() {
    if (wakePending.exchange(true)) return;
    SDL_Event event{};
    event.type = wakeEvent;
    SDL_PushEvent(&event);
  }

  // ---- the main thread's side

  void cut(ExitStatus how, std::string reason) { game.cut(how, std::move(reason)); }

  void eventLoop() {
    while (!game.finished()) {
      const Nanos now = elapsed();
      Nanos wake = now + (joystick.present() ? kJoystickPeriod : kSignalCheck);
      // Only what will really be done counts: once the run has ended nothing is delivered or shown, and a due
      // event or frame left waiting would turn the wait into a busy loop until the game thread has finished.
      if (const auto next = player.nextAt(); next && !game.ended()) wake = std::min(wake, *next);
      if (!hidden && !game.ended() && needsPresent()) wake = std::min(wake, nextPresent);
      if (const auto next = typematic.nextAt()) wake = std::min(wake, *next);
      const int timeout = millisecondsUntil(now, wake);
      SDL_Event event;
      if (timeout == 0 ? SDL_PollEvent(&event) != 0 : SDL_WaitEventTimeout(&event, timeout) != 0) handle(event);
      SDL_JoystickUpdate();
      while (SDL_PollEvent(&event) != 0) handle(event);
      if (const auto title = joystick.takeTitle()) video.setTitle(*title);
      if (takeStopSignals()) cut(ExitStatus::Cut, "stopped by a signal");
      if (audio != nullptr) audio->update(elapsed());
      // Scripted events due by now, in their order; none once the run is over.
      if (!game.ended()) deliverScript();
      deliverRepeats();
      // A screen held on view after the end is shown once the game thread has finished.
      if (game.ended() && !hidden && !holdFor) {
        video.hide();
        hidden = true;
      }
      if (!hidden && !game.ended() && needsPresent() && elapsed() >= nextPresent) present();
    }
  }

  // Keeps the screen the program held on view after its end (game.ended() orders holdFor and heldFrame, which
  // the game thread wrote before its end), until a key, the window's close, a stop signal or the time is up.
  void holdEnd() {
    if (!game.ended() || !holdFor || cutState.isCut() || hidden) return;
    video.present(heldFrame, true);
    const Nanos until = elapsed() + *holdFor;
    for (Nanos now = elapsed(); now < until; now = elapsed()) {
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, millisecondsUntil(now, std::min(until, now + kSignalCheck))) != 0) {
        if (event.type == SDL_QUIT) return;
        if (event.type == SDL_KEYDOWN && event.key.repeat == 0) return;
        if (event.type == SDL_WINDOWEVENT) {
          if (event.window.event == SDL_WINDOWEVENT_CLOSE) return;
          if (event.window.event == SDL_WINDOWEVENT_EXPOSED) video.present(heldFrame, true);
        }
      }
      if (takeStopSignals()) return;
    }
  }

  // The scripted events due by now. A cut that one of them makes (`close`, an unwritable dump) wakes the game's
  // waits as any other cut does: a key wait would otherwise sleep on.
  void deliverScript() {
    if (player.deliverUpTo(elapsed())) game.wakeWaits();
  }

  bool needsPresent() const { return repaint || flashes.due(devices.display); }

  void present() {
    const Nanos began = elapsed();
    flashes.next(began, devices.display, frame);
    video.present(frame, repaint);
    repaint = false;
    nextPresent = video.presentsWait() ? elapsed() : began + video.framePeriod();
  }

  void handle(const SDL_Event& event) {
    if (event.type == wakeEvent) {
      wakePending.store(false);
      return;
    }
    if (const auto key = joystick.handle(event); key && !cutState.isCut()) devices.keys.press(*key);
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
            // The keys held are no longer seen going up.
            typematic.stop();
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
      case SDL_KEYDOWN:
        // The host's own repeats are not the PC's: the typematic makes those. The text a repeat brings is dropped
        // with it.
        textFor = event.key.repeat != 0 ? TextFor::Drop : TextFor::Nothing;
        if (event.key.repeat == 0) pressKey(event.key.keysym);
        break;
      case SDL_KEYUP:
        textFor = TextFor::Nothing;
        typematic.release(event.key.keysym.scancode);
        break;
      case SDL_TEXTINPUT:
        typed(realtime::typedCharacters(event.text.text));
        break;
      default:
        break;
    }
  }

  void pressKey(const SDL_Keysym& keysym) {
    using Kind = realtime::KeyAction::Kind;
    const auto physical = physicalKeyOf(keysym);
    const auto mods = modifiersOf(keysym.mod);
    const auto action = realtime::actionOf(physical, mods);
    typematic.press(keysym.scancode, elapsed(), realtime::repeatsOnPc(physical, mods));
    repeated = {};
    if (action.kind == Kind::Screenshot) {
      takeScreenshot();
      return;
    }
    if (action.kind == Kind::ToggleFullscreen) {
      video.toggleFullscreen();
      repaint = true;
      return;
    }
    if (action.kind == Kind::Press || action.kind == Kind::Type) {
      repeated.action = action;
      textFor = TextFor::Drop;
      deliver(repeated);
    } else {
      textFor = TextFor::Repeat;
    }
  }

  // Typed text: the characters of the last key that went down (which repeat with it), or text of its own (an
  // input method's); never the host's repeat, nor a key that has delivered something of its own.
  void typed(const std::vector<std::uint8_t>& characters) {
    const TextFor what = std::exchange(textFor, TextFor::Nothing);
    if (what == TextFor::Drop) return;
    if (what == TextFor::Repeat) repeated.characters = characters;
    deliver(Delivery{{}, characters});
  }

  void deliverRepeats() {
    const int due = typematic.takeDue(elapsed());
    for (int i = 0; i < due; ++i) deliver(repeated);
  }

  // What a key press delivers, and with it each repeat of the key.
  struct Delivery {
    realtime::KeyAction action;
    std::vector<std::uint8_t> characters;
  };

  void deliver(const Delivery& d) {
    if (cutState.isCut() || game.ended()) return;
    if (d.action.kind == realtime::KeyAction::Kind::Press) devices.keys.press(d.action.key);
    if (d.action.kind == realtime::KeyAction::Kind::Type) devices.keys.type(d.action.character);
    for (std::uint8_t c : d.characters) devices.keys.type(c);
  }

  // On the main thread, from the shared screen: the game's timing is not touched.
  void takeScreenshot() {
    screen::Frame shot;
    devices.display.copyTo(shot);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    try {
      std::fprintf(stderr, "leaper: screenshot %s\n", saveScreenshot(shot, "", local).c_str());
    } catch (const ScreenshotError& e) {
      std::fprintf(stderr, "leaper: %s\n", e.what());
    }
  }

  void printStats() const {
    if (!keepStats) return;
    auto times = video.frameTimes();
    std::sort(times.begin(), times.end());
    std::fprintf(stderr, "leaper: %s\n", video.describe().c_str());
    if (!times.empty()) {
      const auto p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
      std::fprintf(stderr, "leaper: %zu frames presented; conversion and presentation median %s, 99th percentile %s\n",
                   times.size(), millisecondsText(times[times.size() / 2]).c_str(), millisecondsText(p99).c_str());
    }
    std::fprintf(stderr, "leaper: %ld screens that were taken back at once shown for a frame, %ld dropped\n",
                 flashes.shown(), flashes.dropped());
    if (audioReport) std::fprintf(stderr, "leaper: %s\n", audioReport->c_str());
  }

  WindowOptions options;
  screen::Devices& devices;
  Clock::time_point start;
  SdlLibrary library;
  SdlVideo video;
  SdlJoystick joystick;
  CutState cutState;
  Uint32 wakeEvent = 0;
  bool keepStats = false;
  std::optional<std::string> audioReport;

  // The game thread's own.
  std::uint64_t announcedVersion = 0;
  Nanos announcedToneEnd{0};

  // Set by run() before the game thread starts.
  SdlAudio* audio = nullptr;

  // Shared between the threads.
  std::atomic<bool> wakePending{false};

  // The main thread's own.
  ScriptPlayer player;
  realtime::Typematic typematic;
  Delivery repeated;
  // What the next typed text belongs to: the key that just went down (and repeats), nothing that can be told
  // (an input method's text), or a key whose text is not wanted.
  enum class TextFor : std::uint8_t { Nothing, Repeat, Drop };
  TextFor textFor = TextFor::Nothing;
  screen::Frame frame;
  bool repaint = true;
  bool hidden = false;
  Nanos nextPresent{0};

  // What the game thread shows, and the watch on the display that feeds it; both outlive the game thread.
  realtime::FlashKeeper flashes;
  struct Watching {
    Watching(screen::Display& d, screen::DisplayWatcher& watcher) : display(d) { display.watch(&watcher); }
    ~Watching() { display.watch(nullptr); }
    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;
    screen::Display& display;
  } watching;

  // Written by the game thread before its end (holdScreen), read by the main thread after it.
  std::optional<Nanos> holdFor;
  screen::Frame heldFrame;

  // Last, so that its thread is joined before anything it uses goes.
  GameThread game;
};

SdlPlatform::SdlPlatform(screen::Devices& devices, const WindowOptions& options)
    : impl_(std::make_unique<Impl>(devices, options)) {}

SdlPlatform::~SdlPlatform() = default;

void SdlPlatform::run(const std::function<void()>& game) {
  Impl& p = *impl_;
  p.startJoysticks();
  std::optional<SdlAudio> audio;
  if (!p.options.mute) {
    audio.emplace(p.devices.tones, p.options.volume, [&p] { return p.elapsed(); });
    p.audio = &*audio;
  }
  p.game.start(game);
  p.eventLoop();
  p.holdEnd();
  p.game.join();
  if (audio) p.audioReport = audio->describe();
  p.audio = nullptr;
  audio.reset();
  p.video.hide();
  p.printStats();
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

screen::TimeOfDay SdlPlatform::timeOfDay() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto sinceSecond = now - system_clock::from_time_t(seconds);
  const int hundredths = std::clamp(static_cast<int>(duration_cast<milliseconds>(sinceSecond).count() / 10), 0, 99);
  return screen::TimeOfDay{local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), hundredths};
}

screen::StickSample SdlPlatform::sampleStick() { return impl_->joystick.sample(); }

screen::StartupDisplay SdlPlatform::startupDisplay() { return impl_->options.display; }

void SdlPlatform::holdScreen(Nanos atMost) {
  impl_->devices.display.copyTo(impl_->heldFrame);
  impl_->holdFor = atMost;
}

void SdlPlatform::finish() {
  impl_->player.stop();
  impl_->game.finish();
}

}  // namespace leaper::platform::sdl
