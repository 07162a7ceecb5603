// IndexedDB through emscripten's IDBFS, and the page's own files in it (where a script's dumps go, the runs kept). A
// failed save is shown on the page and does not fail the game's file call: the file is complete in the page's memory,
// and the page offers it for download.
#include "platform/web/browser_storage.hpp"

#include <dirent.h>
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>

namespace leaper::platform::web {
namespace {

// Mounts the folders (once) and copies between them and IndexedDB: from the browser's storage when `load`, to
// it otherwise. Returns whether the browser keeps the files.
EM_ASYNC_JS(int, syncStorage, (const char* folder, const char* recordings, int load), {
  if (load) {
    for (const path of [UTF8ToString(folder), UTF8ToString(recordings)]) {
      FS.mkdirTree(path);
      try {
        FS.mount(IDBFS, {}, path);
      } catch (e) {
        Module.leaper.storageFailed(String(e));
        return 0;
      }
    }
  }
  const error = await new Promise(function(done) { FS.syncfs(!!load, done); });
  if (error) {
    Module.leaper.storageFailed(String(error && error.message || error));
    return 0;
  }
  Module.leaper.storageChanged();
  return 1;
});

void save() { syncStorage(kStorageFolder, kRecordingsFolder, 0); }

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

}  // namespace

void openStorage() {
  syncStorage(kStorageFolder, kRecordingsFolder, 1);
  chdir(kStorageFolder);
}

void saveStorage() { save(); }

leaper::files::FileFailure StoredFileSystem::openPath(const std::string& path, Access access, int& fd) {
  const leaper::files::FileFailure failure = files::PosixFileSystem::openPath(path, access, fd);
  if (failure == leaper::files::FileFailure::None && access != Access::Read) writing_.insert(fd);
  return failure;
}

leaper::files::FileFailure StoredFileSystem::createBeside(const std::string& path, int& fd, std::string& temporary) {
  const leaper::files::FileFailure failure = files::PosixFileSystem::createBeside(path, fd, temporary);
  if (failure == leaper::files::FileFailure::None) writing_.insert(fd);
  return failure;
}

leaper::files::FileFailure StoredFileSystem::closeFile(int fd) {
  const leaper::files::FileFailure failure = files::PosixFileSystem::closeFile(fd);
  if (writing_.erase(fd) > 0) save();
  return failure;
}

leaper::files::FileFailure StoredFileSystem::renamePath(const std::string& from, const std::string& to) {
  const leaper::files::FileFailure failure = files::PosixFileSystem::renamePath(from, to);
  if (failure == leaper::files::FileFailure::None) save();
  return failure;
}

leaper::files::FileFailure StoredFileSystem::removePath(const std::string& path) {
  const leaper::files::FileFailure failure = files::PosixFileSystem::removePath(path);
  if (failure == leaper::files::FileFailure::None) save();
  return failure;
}

void placeDumps(std::vector<run::ScriptEvent>& events) {
  for (auto& event : events) {
    if (event.path.empty()) continue;
    const auto slash = event.path.find_last_of('/');
    event.path = "/dumps/" + (slash == std::string::npos ? event.path : event.path.substr(slash + 1));
  }
  mkdir("/dumps", 0777);
}

std::string newRecordingPath(const std::string& stamp) {
  const std::string folder = kRecordingsFolder;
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
  const std::size_t keep = kRecordingsKept - 1;
  for (std::size_t i = 0; i + keep < kept.size(); ++i) std::remove((folder + "/" + kept[i]).c_str());
  return folder + "/leaper-" + stamp + ".rec";
}

}  // namespace leaper::platform::web
