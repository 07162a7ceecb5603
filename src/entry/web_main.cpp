// The browser build's entry point: the page's options (the address's query or the test hooks of leaper.js),
// the stored files, the run's recording (or the recording it plays back), the game, and the end shown on the
// page.
#include <dirent.h>
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entry/display_name.hpp"
#include "entry/run.hpp"
#include "game/game_state.hpp"
#include "platform/record/run_inputs.hpp"
#include "platform/script.hpp"
#include "platform/web/browser_storage.hpp"
#include "platform/web/web_platform.hpp"

namespace {

using leaper::platform::web::WebPlatform;
using leaper::screen::ExitStatus;

// A page option (see leaper.js's option()); empty when not given.
EM_JS(char*, pageOption, (const char* name), {
  const value = Module.leaper.option(UTF8ToString(name));
  if (value === null || value === undefined) return 0;
  const size = lengthBytesUTF8(value) + 1;
  const out = _malloc(size);
  stringToUTF8(value, out, size);
  return out;
});
EM_JS(void, showEnd, (int status, const char* message), { Module.leaper.ended(status, UTF8ToString(message)); });
EM_JS(void, showGameEnd, (double score), { Module.leaper.gameEnded(score); });
EM_JS(void, showRecording, (const char* path), { Module.leaper.recording(UTF8ToString(path)); });

std::string option(const char* name) {
  const std::unique_ptr<char, decltype(&std::free)> value(pageOption(name), &std::free);
  return value ? std::string(value.get()) : std::string();
}

// Where a script's dumps go: a folder of the page's memory, never the stored folder, under the file's own name.
void placeDumps(std::vector<leaper::platform::ScriptEvent>& events) {
  for (auto& event : events) {
    if (event.path.empty()) continue;
    const auto slash = event.path.find_last_of('/');
    event.path = "/dumps/" + (slash == std::string::npos ? event.path : event.path.substr(slash + 1));
  }
}

// Whether a recording holds a keystroke: a page opened and left without a key pressed is no run worth keeping.
bool holdsAKey(const std::string& path) {
  const std::unique_ptr<std::FILE, decltype(&std::fclose)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!in) return false;
  char line[256];
  while (std::fgets(line, sizeof line, in.get()) != nullptr) {
    const std::string_view text(line);
    if (text.substr(0, 4) == "key " && text.substr(0, 8) != "key none") return true;
  }
  return false;
}

// The file this run is recorded in: a new one in the stored recordings, named by the time it starts (so that
// names sort by age), after the recordings without a keystroke and the oldest beyond the newest nine have been
// removed.
std::string newRecordingPath(const std::string& stamp) {
  const std::string folder = leaper::platform::web::kRecordingsFolder;
  std::vector<std::string> kept;
  if (const std::unique_ptr<DIR, decltype(&closedir)> dir(opendir(folder.c_str()), &closedir); dir) {
    while (const dirent* entry = readdir(dir.get())) {
      const std::string_view name = entry->d_name;
      if (name.size() <= 4 || name.substr(name.size() - 4) != ".rec") continue;
      const std::string path = folder + "/" + std::string(name);
      if (holdsAKey(path))
        kept.emplace_back(name);
      else
        std::remove(path.c_str());
    }
  }
  std::sort(kept.begin(), kept.end());
  const std::size_t keep = leaper::platform::web::kRecordingsKept - 1;
  for (std::size_t i = 0; i + keep < kept.size(); ++i) std::remove((folder + "/" + kept[i]).c_str());
  return folder + "/leaper-" + stamp + ".rec";
}

using leaper::platform::realtime::ControllerButton;
// A gamepad's buttons by the page's numbers (leaper.js's kPadButtons).
constexpr std::array<ControllerButton, 7> kPadButtons{
    ControllerButton::Other,  ControllerButton::Start,    ControllerButton::Back,      ControllerButton::DpadUp,
    ControllerButton::DpadDown, ControllerButton::DpadLeft, ControllerButton::DpadRight,
};

int end(int status, const std::string& why) {
  showEnd(status, why.c_str());
  return status;
}

}  // namespace

extern "C" {
// The page's calls, with the platform's address that leaper.js was given.
EMSCRIPTEN_KEEPALIVE void leaper_present(WebPlatform* host) { host->present(); }
EMSCRIPTEN_KEEPALIVE void leaper_sound_started(WebPlatform* host, int sampleRate) { host->soundStarted(sampleRate); }
EMSCRIPTEN_KEEPALIVE const float* leaper_render_sound(WebPlatform* host, int frames) {
  return host->renderSound(frames);
}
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
  const bool known = button >= 0 && static_cast<std::size_t>(button) < kPadButtons.size();
  host->padButton(id, known ? kPadButtons[static_cast<std::size_t>(button)] : ControllerButton::Other, pressed != 0);
}
EMSCRIPTEN_KEEPALIVE void leaper_follow_prompts(WebPlatform* host, int on) { host->followPrompts(on != 0); }
}

int main() {
  leaper::platform::web::WebOptions options;
  options.display = leaper::entry::displayNamed(option("display"));
  if (const std::string volume = option("volume"); !volume.empty()) options.volume = std::atoi(volume.c_str());
  const std::string playbackPath = option("playback");
  if (const std::string script = option("script"); !script.empty()) {
    try {
      options.script = leaper::platform::parseScript(std::string_view(script));
      if (!playbackPath.empty()) leaper::platform::record::checkPlaybackScript(options.script);
    } catch (const leaper::platform::ScriptError& e) {
      return end(static_cast<int>(ExitStatus::BadInput), "script line " + std::to_string(e.line()) + ": " + e.what());
    }
    placeDumps(options.script);
    mkdir("/dumps", 0777);
  }
  leaper::platform::web::openStorage();
  // Every run is recorded, except the playback of one.
  const std::string recordPath = playbackPath.empty() ? newRecordingPath(option("stamp")) : std::string();
  std::optional<leaper::platform::record::RecordingFiles> recording;
  try {
    recording.emplace(recordPath, playbackPath, LEAPER_VERSION);
  } catch (const leaper::platform::record::RecordingError& e) {
    return end(static_cast<int>(ExitStatus::BadInput), e.what());
  }
  if (!recordPath.empty()) showRecording(recordPath.c_str());
  try {
    // Sound is rendered as it is played; nothing is kept for a sound file.
    leaper::platform::web::StoredFileSystem files;
    auto flashes = leaper::platform::web::pageFlashKeeper();
    leaper::entry::Run run(files,
                           {"", &*recording, "",
                            [](const leaper::game::GameState& game) {
                              showGameEnd(static_cast<double>(game.score));
                              // The run's recording so far is kept, in case the page is left before the end.
                              leaper::platform::web::saveStorage();
                            }},
                           &flashes);
    WebPlatform platform(run.devices(), std::move(options), flashes);
    const int status = run.play(platform, [&] { return platform.now(); });
    leaper::platform::web::saveStorage();
    return end(status, platform.cutReason());
  } catch (const std::exception& e) {
    return end(static_cast<int>(ExitStatus::Fatal), e.what());
  }
}
