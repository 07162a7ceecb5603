// The page's own files.
#include "platform/web/page_files.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>

#include "platform/web/browser_storage.hpp"

namespace leaper::platform::web {
namespace {

// Whether a recording holds a keystroke: a page opened and left without a key pressed is no run worth keeping.
bool holdsAKey(const std::string& path) {
  const std::unique_ptr<std::FILE, decltype(&std::fclose)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!in) return false;
  char line[256];
  while (std::fgets(line, sizeof line, in.get()) != nullptr) {
    const std::string_view text(line);
    // A line "key none" does not count, so a recording with only such key lines is removed by
    // newRecordingPath.
    if (text.substr(0, 4) == "key " && text.substr(0, 8) != "key none") return true;
  }
  return false;
}

}  // namespace

void placeDumps(std::vector<run::ScriptEvent>& events) {
  for (auto& event : events) {
    if (event.path.empty()) continue;
    const auto slash = event.path.find_last_of('/');
    // Only the last part of the path is kept: "out/a/screen.txt" becomes "/dumps/screen.txt", and
    // dumps of the same name from different folders share one file.
    event.path = "/dumps/" + (slash == std::string::npos ? event.path : event.path.substr(slash + 1));
  }
  // The result is not looked at, since the folder may already exist from an earlier call.
  mkdir("/dumps", 0777);
}

std::string newRecordingPath(const std::string& stamp) {
  const std::string folder = kRecordingsFolder;
  std::vector<std::string> kept;
  if (const std::unique_ptr<DIR, decltype(&closedir)> dir(opendir(folder.c_str()), &closedir); dir) {
    while (const dirent* entry = readdir(dir.get())) {
      const std::string_view name = entry->d_name;
      // The length is checked first, as the subtraction would wrap for a name shorter than four
      // characters.
      if (name.size() <= 4 || name.substr(name.size() - 4) != ".rec") continue;
      const std::string path = folder + "/" + std::string(name);
      if (holdsAKey(path))
        kept.emplace_back(name);
      else
        std::remove(path.c_str());
    }
  }
  std::sort(kept.begin(), kept.end());
  const std::size_t keep = kRecordingsKept - 1;
  // The names are sorted oldest first: with 12 kept and 9 to keep, 0, 1 and 2 go. Adding on the
  // left avoids size() - keep, which would wrap with fewer than nine.
  for (std::size_t i = 0; i + keep < kept.size(); ++i) std::remove((folder + "/" + kept[i]).c_str());
  // Only the path is made here, not the file. The removals above bypass StoredFileSystem, so they
  // reach the browser's storage with the next save.
  return folder + "/leaper-" + stamp + ".rec";
}

}  // namespace leaper::platform::web
