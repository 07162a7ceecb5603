// The window platform. The game runs on a thread of its own and is the only caller of the Platform interface;
// the main thread runs SDL's event loop: it hands keys to the key queue, reads the joystick, delivers scripted
// events at their real times, notices the window closing and the stop signals, and presents the screen when it
// has changed. It sleeps in SDL's event wait to the next thing it has to do; the game thread wakes it with an
// event when the screen has changed or the run has ended.
#include "platform/sdl/sdl_platform.hpp"

#include <signal.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/dumps.hpp"
#include "platform/equipment.hpp"
#include "platform/sdl/input_map.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_joystick.hpp"
#include "platform/sdl/sdl_keys.hpp"
#include "platform/sdl/sdl_video.hpp"
#include "screen/keyboard.hpp"
#include "screen/run_error.hpp"
#include "screen/sound.hpp"
#include "screen/video_memory.hpp"

namespace leaper::platform {
namespace {

using Clock = std::chrono::steady_clock;
using screen::RunCut;
using screen::RunEnd;
using namespace std::chrono_literals;

// The stop signals are blocked in every thread, so nothing wakes the event loop for them: it looks this often.
constexpr Nanos kSignalCheck = 100ms;
// With a joystick present its device is read this often (SDL's own polling would wake every millisecond).
constexpr Nanos kJoystickPeriod = 8ms;

// SDL for the lifetime of the platform; the hints must be set before it starts.
struct SdlLibrary {
  SdlLibrary() {
    // The stop signals are the platform's to handle.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    chooseRendererDriver();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0 &&
        SDL_Init(SDL_INIT_VIDEO) != 0)
      throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
  }
  ~SdlLibrary() { SDL_Quit(); }
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;
};

bool takeStopSignal() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  if (sigismember(&pending, SIGINT) != 1 && sigismember(&pending, SIGTERM) != 1) return false;
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  const timespec none{0, 0};
  while (sigtimedwait(&stop, nullptr, &none) > 0) {
  }
  return true;
}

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
  explicit Impl(const WindowOptions& o)
      : options(o), equipment(o.display), start(Clock::now()), video(o), script(o.script) {
    wakeEvent = SDL_RegisterEvents(1);
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    keepStats = std::getenv("LEAPER_FRAME_STATS") != nullptr;
    video.keepTimes(keepStats);
  }

  Nanos elapsed() const { return Clock::now() - start; }

  // ---- the game thread's side

  // Wakes the main thread when the screen has changed since it was last told.
  void announceScreen() {
    if (!devices) return;
    const auto version = devices->display.version();
    if (version == announcedVersion) return;
    announcedVersion = version;
    wakeMainThread();
  }

  void wakeMainThread() {
    if (wakePending.exchange(true)) return;
    SDL_Event event{};
    event.type = wakeEvent;
    SDL_PushEvent(&event);
  }

  // Once the run has been cut and the game told, or the run has ended, nothing blocks any more.
  bool waitsAreOver() const { return ended.load() || cutSeen; }

  void throwIfCut() {
    if (!cutRequested.load() || cutSeen) return;
    cutSeen = true;
    std::lock_guard lock(endMutex);
    throw RunCut{cutHow, cutReason};
  }

  // ---- the main thread's side

  void cut(RunEnd how, std::string reason) {
    {
      std::lock_guard lock(endMutex);
      if (cutRequested.load()) return;
      cutHow = how;
      cutReason = std::move(reason);
      cutRequested.store(true);
    }
    endChanged.notify_all();
    if (devices) devices->keys.wakeAll();
  }

  void eventLoop() {
    while (!gameFinished.load()) {
      const Nanos now = elapsed();
      Nanos wake = now + (joystick.present() ? kJoystickPeriod : kSignalCheck);
      // Only what will really be done counts: once the run has ended nothing is delivered or shown, and a due
      // event or frame left waiting would turn the wait into a busy loop until the game thread has finished.
      if (next < script.size() && !cutRequested.load() && !ended.load())
        wake = std::min<Nanos>(wake, script[next].at);
      if (!hidden && needsPresent()) wake = std::min(wake, nextPresent);
      const int timeout = millisecondsUntil(now, wake);
      SDL_Event event;
      if (timeout == 0 ? SDL_PollEvent(&event) != 0 : SDL_WaitEventTimeout(&event, timeout) != 0) handle(event);
      SDL_JoystickUpdate();
      while (SDL_PollEvent(&event) != 0) handle(event);
      if (takeStopSignal()) cut(RunEnd::Cut, "stopped by a signal");
      deliverScript();
      if (ended.load() && !hidden) {
        video.hide();
        hidden = true;
      }
      if (!hidden && needsPresent() && elapsed() >= nextPresent) present();
    }
  }

  bool needsPresent() const {
    return repaint || (devices && devices->display.version() != shownVersion);
  }

  void present() {
    const Nanos began = elapsed();
    devices->display.copyTo(frame);
    video.present(frame);
    shownVersion = frame.version;
    repaint = false;
    nextPresent = video.presentsWait() ? elapsed() : began + video.framePeriod();
  }

  void handle(const SDL_Event& event) {
    if (event.type == wakeEvent) {
      wakePending.store(false);
      return;
    }
    switch (event.type) {
      case SDL_QUIT:
        cut(RunEnd::Cut, "the window was closed");
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            cut(RunEnd::Cut, "the window was closed");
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
        pressKey(event.key.keysym);
        break;
      case SDL_TEXTINPUT:
        if (devices && !cutRequested.load())
          for (std::uint8_t c : window::typedCharacters(event.text.text)) devices->keys.type(c);
        break;
      default:
        joystick.handle(event);
        break;
    }
  }

  void pressKey(const SDL_Keysym& keysym) {
    const auto action = window::actionOf(physicalKeyOf(keysym), modifiersOf(keysym.mod));
    if (action.kind == window::KeyAction::Kind::ToggleFullscreen) {
      video.toggleFullscreen();
      repaint = true;
    } else if (action.kind == window::KeyAction::Kind::Press && devices && !cutRequested.load()) {
      devices->keys.press(action.key);
    }
  }

  // Scripted events due by now, in their order; none once the run is over.
  void deliverScript() {
    const Nanos now = elapsed();
    while (next < script.size() && script[next].at <= now && !cutRequested.load() && !ended.load())
      deliver(script[next++]);
  }

  void deliver(const ScriptEvent& event) {
    if (!devices) return;
    switch (event.kind) {
      case ScriptEvent::Kind::Key:
        devices->keys.press(event.key);
        break;
      case ScriptEvent::Kind::Character:
        devices->keys.type(event.character);
        break;
      case ScriptEvent::Kind::Stick:
        joystick.setPosition(event.x, event.y);
        break;
      case ScriptEvent::Kind::Close:
        cut(RunEnd::Cut, "closed by the script");
        break;
      case ScriptEvent::Kind::Vram:
      case ScriptEvent::Kind::Png:
      case ScriptEvent::Kind::Text:
        dump(event);
        break;
    }
  }

  void dump(const ScriptEvent& event) {
    screen::Frame shot;
    devices->display.copyTo(shot);
    try {
      writeDump(event, shot);
    } catch (const DumpError& e) {
      std::fprintf(stderr, "leaper: %s\n", e.what());
      cut(RunEnd::BadInput, e.what());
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
    if (audioReport) std::fprintf(stderr, "leaper: %s\n", audioReport->c_str());
  }

  WindowOptions options;
  Equipment equipment;
  Clock::time_point start;
  std::optional<Devices> devices;
  SdlLibrary library;
  SdlVideo video;
  SdlJoystick joystick;
  Uint32 wakeEvent = 0;
  bool keepStats = false;
  std::optional<std::string> audioReport;

  // The game thread's own.
  std::uint64_t announcedVersion = 0;
  bool cutSeen = false;

  // Shared between the threads.
  std::atomic<bool> wakePending{false};
  std::atomic<bool> gameFinished{false};
  std::atomic<bool> ended{false};
  std::atomic<bool> cutRequested{false};
  std::mutex endMutex;
  std::condition_variable endChanged;
  RunEnd cutHow = RunEnd::Cut;  // under endMutex
  std::string cutReason;        // under endMutex

  // The main thread's own.
  std::vector<ScriptEvent> script;
  std::size_t next = 0;
  screen::Frame frame;
  std::uint64_t shownVersion = ~std::uint64_t{0};
  bool repaint = true;
  bool hidden = false;
  Nanos nextPresent{0};
};

SdlPlatform::SdlPlatform(const WindowOptions& options) : impl_(std::make_unique<Impl>(options)) {}

SdlPlatform::~SdlPlatform() = default;

void SdlPlatform::run(const std::function<void()>& game) {
  Impl& p = *impl_;
  std::optional<SdlAudio> audio;
  if (!p.options.mute && p.devices)
    audio.emplace(p.devices->tones, p.options.volume, [&p] { return p.elapsed(); });
  std::exception_ptr failure;
  std::thread gameThread([&] {
    try {
      game();
    } catch (...) {
      failure = std::current_exception();
    }
    p.gameFinished.store(true);
    p.wakeMainThread();
  });
  try {
    p.eventLoop();
  } catch (...) {
    p.cut(RunEnd::Cut, "the window failed");
    gameThread.join();
    throw;
  }
  gameThread.join();
  if (audio) p.audioReport = audio->describe();
  audio.reset();
  p.video.hide();
  p.printStats();
  if (failure) std::rethrow_exception(failure);
}

void SdlPlatform::connect(const Devices& devices) { impl_->devices.emplace(devices); }

Nanos SdlPlatform::now() {
  impl_->announceScreen();
  return impl_->elapsed();
}

void SdlPlatform::waitUntil(Nanos deadline) {
  Impl& p = *impl_;
  p.announceScreen();
  if (p.waitsAreOver()) return;
  p.throwIfCut();
  {
    std::unique_lock lock(p.endMutex);
    p.endChanged.wait_until(lock, p.start + deadline, [&] { return p.cutRequested.load(); });
  }
  p.throwIfCut();
}

void SdlPlatform::waitForKey() {
  Impl& p = *impl_;
  p.announceScreen();
  if (p.ended.load() || !p.devices) return;
  // A key read after the run was cut does not return empty: it is cut again, so that no read loop can spin.
  if (p.cutSeen) {
    std::lock_guard lock(p.endMutex);
    throw RunCut{p.cutHow, p.cutReason};
  }
  p.throwIfCut();
  p.devices->keys.waitNonEmpty(p.cutRequested);
  p.throwIfCut();
}

void SdlPlatform::poll() {
  Impl& p = *impl_;
  p.announceScreen();
  if (!p.waitsAreOver()) p.throwIfCut();
}

TimeOfDay SdlPlatform::timeOfDay() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto sinceSecond = now - system_clock::from_time_t(seconds);
  const int hundredths = std::clamp(static_cast<int>(duration_cast<milliseconds>(sinceSecond).count() / 10), 0, 99);
  return TimeOfDay{local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), hundredths};
}

StickSample SdlPlatform::sampleStick() { return impl_->joystick.sample(); }

std::uint8_t SdlPlatform::equipmentByte() { return impl_->equipment.byte(); }
void SdlPlatform::setEquipmentByte(std::uint8_t value) { impl_->equipment.setByte(value); }
std::uint8_t SdlPlatform::colourStatusPort() { return impl_->equipment.statusPort(); }

void SdlPlatform::endRun() {
  impl_->ended.store(true);
  impl_->wakeMainThread();
}

}  // namespace leaper::platform
