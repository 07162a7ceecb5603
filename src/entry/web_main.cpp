// The browser build's entry point: the page's options (the address's query or the test hooks of leaper.js),
// the stored files, the game, and the end shown on the page.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "entry/display_name.hpp"
#include "entry/run.hpp"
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

}  // namespace

extern "C" {
// The page's calls, with the platform's address that leaper.js was given.
EMSCRIPTEN_KEEPALIVE void leaper_present(WebPlatform* host) { host->present(); }
EMSCRIPTEN_KEEPALIVE void leaper_sound_started(WebPlatform* host, int sampleRate) { host->soundStarted(sampleRate); }
EMSCRIPTEN_KEEPALIVE const float* leaper_render_sound(WebPlatform* host, int frames) {
  return host->renderSound(frames);
}
}

int main() {
  leaper::platform::web::WebOptions options;
  options.display = leaper::entry::displayNamed(option("display"));
  if (const std::string volume = option("volume"); !volume.empty()) options.volume = std::atoi(volume.c_str());
  if (const std::string script = option("script"); !script.empty()) {
    try {
      options.script = leaper::platform::parseScript(std::string_view(script));
    } catch (const leaper::platform::ScriptError& e) {
      showEnd(static_cast<int>(ExitStatus::BadInput), ("script line " + std::to_string(e.line()) + ": " + e.what()).c_str());
      return static_cast<int>(ExitStatus::BadInput);
    }
    placeDumps(options.script);
    mkdir("/dumps", 0777);
  }
  leaper::platform::web::openStorage();
  try {
    // Sound is rendered as it is played; nothing is kept for a sound file.
    leaper::platform::web::StoredFileSystem files;
    leaper::entry::Run run(files, {});
    WebPlatform platform(run.devices(), std::move(options));
    const int status = run.play(platform, [&] { return platform.now(); });
    showEnd(status, platform.cutReason().c_str());
    return status;
  } catch (const std::exception& e) {
    showEnd(static_cast<int>(ExitStatus::Fatal), e.what());
    return static_cast<int>(ExitStatus::Fatal);
  }
}
