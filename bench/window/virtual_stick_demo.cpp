// The game in its window, as `leaper --script GAME-SCRIPT` runs it, with a game controller that a plan plugs in,
// moves and pulls out while the game runs. The controller is SDL's virtual one: it has to live in the game's own
// process, so this program stands in for the game's entry point. Run by scripts/demo_virtual_stick.sh.
//
//   virtual_stick_demo GAME-SCRIPT PLAN
//
// Each line of the plan: milliseconds since the start, then one of
//   attach                       plug the controller in
//   detach                       pull it out
//   axis leftx|lefty VALUE       move the left stick (-32768 ... 32767)
//   press|release BUTTON         a button by SDL's name: start, back, dpup, dpdown, dpleft, dpright, a, ...
//   await PROMPT                 wait until the screen asks for controls, number, name, replay or play; the times
//                                of the steps after it count on from the moment it is met
// Blank lines and lines starting with # are skipped.
#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/driver.hpp"
#include "platform/files/posix_file_system.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "machine/machine.hpp"
#include "platform/live/page_prompt.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct PlanStep {
  std::chrono::milliseconds at{0};
  std::string action;
  std::string name;
  int value = 0;
};

using leaper::platform::live::PagePrompt;

std::optional<PagePrompt> promptNamed(const std::string& name) {
  if (name == "controls") return PagePrompt::Controls;
  if (name == "number") return PagePrompt::Number;
  if (name == "name") return PagePrompt::Name;
  if (name == "replay") return PagePrompt::Replay;
  if (name == "play") return PagePrompt::Play;
  return std::nullopt;
}

std::vector<PlanStep> loadPlan(const char* path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(std::string("cannot read the plan ") + path);
  std::vector<PlanStep> plan;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    long ms = 0;
    PlanStep step;
    words >> ms >> step.action;
    if (step.action == "axis") words >> step.name >> step.value;
    if (step.action == "press" || step.action == "release" || step.action == "await") words >> step.name;
    const bool known = step.action == "attach" || step.action == "detach" ||
                       (step.action == "await" && promptNamed(step.name)) ||
                       (step.action == "axis" && (step.name == "leftx" || step.name == "lefty")) ||
                       ((step.action == "press" || step.action == "release") &&
                        SDL_GameControllerGetButtonFromString(step.name.c_str()) != SDL_CONTROLLER_BUTTON_INVALID);
    if (!words || !known)
      throw std::runtime_error(std::string(path) + ":" + std::to_string(number) + ": cannot read '" + line + "'");
    step.at = std::chrono::milliseconds(ms);
    plan.push_back(step);
  }
  return plan;
}

// The virtual controller, worked from a thread of its own under SDL's joystick lock while the window's main
// thread reads it.
class VirtualController {
 public:
  ~VirtualController() { detach(); }

  void apply(const PlanStep& step) {
    SDL_LockJoysticks();
    if (step.action == "attach") attach();
    if (step.action == "detach") detach();
    if (step.action == "axis" && joystick_ != nullptr) {
      const int axis = step.name == "leftx" ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_LEFTY;
      SDL_JoystickSetVirtualAxis(joystick_, axis, static_cast<Sint16>(step.value));
    }
    if ((step.action == "press" || step.action == "release") && joystick_ != nullptr)
      SDL_JoystickSetVirtualButton(joystick_, SDL_GameControllerGetButtonFromString(step.name.c_str()),
                                   step.action == "press" ? 1 : 0);
    SDL_UnlockJoysticks();
  }

 private:
  void attach() {
    if (joystick_ != nullptr) return;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Virtual Sofa Pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    joystick_ = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (joystick_ == nullptr) std::fprintf(stderr, "virtual_stick_demo: no virtual controller: %s\n", SDL_GetError());
  }

  void detach() {
    if (joystick_ == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }

  SDL_Joystick* joystick_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: virtual_stick_demo GAME-SCRIPT PLAN\n");
    return 2;
  }
  try {
    leaper::platform::sdl::WindowOptions options;
    options.mute = true;
    options.script = leaper::platform::run::loadScript(argv[1]);
    const std::vector<PlanStep> plan = loadPlan(argv[2]);
    auto flashes = leaper::platform::sdl::windowFlashKeeper();
    leaper::machine::Devices devices(&flashes);
    leaper::platform::files::PosixFileSystem fileSystem;
    // Muted: no sound output.
    leaper::platform::sdl::SdlPlatform platform(devices, options, flashes, {});
    leaper::machine::Machine machine(platform, devices, fileSystem);

    // The plan's times count from here, as the script's count from the platform's start just before.
    const auto start = Clock::now();
    std::fprintf(stderr, "virtual_stick_demo: started\n");
    std::mutex mutex;
    std::condition_variable stopped;
    bool stop = false;
    VirtualController controller;
    std::thread hand([&] {
      std::unique_lock lock(mutex);
      auto base = start;
      for (const PlanStep& step : plan) {
        if (stopped.wait_until(lock, base + step.at, [&] { return stop; })) return;
        if (step.action == "await") {
          // The screen is looked at every 20 ms, as a player would glance at it.
          const PagePrompt wanted = *promptNamed(step.name);
          leaper::video::Frame frame;
          for (;;) {
            devices.display.copyTo(frame);
            if (leaper::platform::live::promptOnScreen(frame) == wanted) break;
            if (stopped.wait_for(lock, std::chrono::milliseconds(20), [&] { return stop; })) return;
          }
          base = Clock::now() - step.at;
        }
        controller.apply(step);
        std::fprintf(stderr, "virtual_stick_demo: %5lld ms %s %s\n",
                     static_cast<long long>(step.at.count()), step.action.c_str(), step.name.c_str());
      }
    });

    int status = 0;
    platform.run([&] {
      leaper::app::Session session;
      try {
        leaper::app::runDriver(leaper::app::realPhases(machine, session));
      } catch (const leaper::machine::ProgramEnd& end) {
        status = static_cast<int>(end.how);
      }
    });
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    stopped.notify_all();
    hand.join();
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "virtual_stick_demo: %s\n", e.what());
    return 1;
  }
}
