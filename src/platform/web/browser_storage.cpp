// IndexedDB through emscripten's IDBFS. A failed save is shown on the page and does not fail the game's file
// call: the file is complete in the page's memory, and the page offers it for download.
#include "platform/web/browser_storage.hpp"

#include <emscripten.h>
#include <unistd.h>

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

}  // namespace leaper::platform::web
