// The browser build's entry point: the page's options (the address's query or the test hooks of leaper.js),
// the stored files, the run's recording (or the recording it plays back), the game, and the end shown on the
// page.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "entry/display_name.hpp"
#include "entry/run.hpp"
#include "entry/top_ten.hpp"
#include "game/game_state.hpp"
#include "platform/record/run_inputs.hpp"
#include "platform/run/clock_option.hpp"
#include "platform/run/script.hpp"
#include "platform/web/browser_storage.hpp"
#include "platform/web/page_hooks.hpp"
#include "platform/web/web_platform.hpp"

namespace {

using leaper::platform::web::WebPlatform;
using leaper::machine::ExitStatus;

using leaper::platform::web::pageOption;

// The top ten the browser keeps, shown beside the game: read as a game would load it.
void showStoredTopTen() {
  const auto bytes = leaper::entry::fileBytes(leaper::scores::kHighScoreFileName);
  try {
    leaper::platform::web::showTopTen(bytes ? leaper::entry::topTenLines(leaper::entry::topTenOf(*bytes)) : "", "");
  } catch (const leaper::files::RunError& e) {
    leaper::platform::web::showTopTen("", std::string(e.message()));
  }
}

// A playback keeps the table its run saved in the page's memory (never in the stored folder), where the page and
// its tests can read it: the same file that --playback-scores writes on Linux.
constexpr const char* kPlayedTableFolder = "/played";
std::string playedTablePath(const std::string& playbackPath) {
  if (playbackPath.empty()) return "";
  ::mkdir(kPlayedTableFolder, 0700);
  return std::string(kPlayedTableFolder) + "/" + leaper::scores::kHighScoreFileName;
}

int end(int status, const std::string& why) {
  leaper::platform::web::showEnd(status, why);
  return status;
}

}  // namespace

int main() {
  leaper::platform::web::WebOptions options;
  options.display = leaper::entry::displayNamed(pageOption("display"));
  if (const std::string volume = pageOption("volume"); !volume.empty()) {
    options.volume = std::atoi(volume.c_str());
    options.volumeGiven = true;
  }
  const std::string playbackPath = pageOption("playback");
  options.watchable = !playbackPath.empty();
  // A playback takes its clock from the recording; a game may be started on a given clock.
  if (const std::string clock = pageOption("clock"); !clock.empty() && playbackPath.empty()) {
    options.clock = leaper::platform::run::parseClockOption(clock);
    if (!options.clock) return end(static_cast<int>(ExitStatus::BadInput), "clock: needs HH:MM:SS or HH:MM:SS.hh");
  }
  if (const std::string script = pageOption("script"); !script.empty()) {
    try {
      options.script = leaper::platform::run::parseScript(std::string_view(script));
      if (!playbackPath.empty()) leaper::platform::record::checkPlaybackScript(options.script);
    } catch (const leaper::platform::run::ScriptError& e) {
      return end(static_cast<int>(ExitStatus::BadInput), "script line " + std::to_string(e.line()) + ": " + e.what());
    }
    leaper::platform::web::placeDumps(options.script);
  }
  leaper::platform::web::openStorage();
  showStoredTopTen();
  // Every run is recorded, except the playback of one.
  const std::string recordPath = playbackPath.empty() ? leaper::platform::web::newRecordingPath(pageOption("stamp")) : std::string();
  std::optional<leaper::platform::record::RecordingFiles> recording;
  try {
    recording.emplace(recordPath, playbackPath, LEAPER_VERSION);
  } catch (const leaper::platform::record::RecordingError& e) {
    return end(static_cast<int>(ExitStatus::BadInput), e.what());
  }
  if (!recordPath.empty()) leaper::platform::web::showRecording(recordPath);
  try {
    // Sound is rendered as it is played; nothing is kept for a sound file.
    leaper::platform::web::StoredFileSystem files;
    auto flashes = leaper::platform::web::pageFlashKeeper();
    leaper::entry::Run run({"", &*recording, playedTablePath(playbackPath),
                            [](const leaper::game::GameState& game) {
                              leaper::platform::web::showGameEnd(static_cast<double>(game.score));
                              // The run's recording so far is kept, in case the page is left before the end.
                              leaper::platform::web::saveStorage();
                            }},
                           &flashes);
    WebPlatform platform(run.devices(), std::move(options), flashes);
    const int status = run.play(platform, files, [&] { return platform.now(); });
    leaper::platform::web::saveStorage();
    showStoredTopTen();
    return end(status, platform.cutReason());
  } catch (const std::exception& e) {
    return end(static_cast<int>(ExitStatus::Fatal), e.what());
  }
}
