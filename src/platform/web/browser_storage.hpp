// The files the game writes, kept in the browser: the game's working folder lives in IndexedDB, loaded once at
// the start and written back whenever a file the game wrote is complete, so that the top-ten table survives a
// reload byte for byte.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "platform/files/posix_file_system.hpp"
#include "platform/run/script.hpp"

namespace leaper::platform::web {

// The folder the game works in: its files are the ones the browser keeps.
inline constexpr const char* kStorageFolder = "/leaper";
// The runs' recordings, the newest kRecordingsKept of them, kept beside it.
inline constexpr const char* kRecordingsFolder = "/recordings";
inline constexpr std::size_t kRecordingsKept = 10;

// Makes kStorageFolder the working folder and fills both folders with what the browser kept. When the browser
// keeps nothing (storage refused or unavailable) the folders live only as long as the page, and the page says so.
void openStorage();
// Writes both folders back to the browser's storage.
void saveStorage();

// The POSIX calls on the page's file system, with the folder written back to the browser's storage after each
// call that completes a change: closing a file opened for writing, a rename, a removal.
class StoredFileSystem final : public files::PosixFileSystem {
 public:
  leaper::files::FileFailure openPath(const std::string& path, Access access, int& fd) override;
  leaper::files::FileFailure createBeside(const std::string& path, int& fd, std::string& temporary) override;
  leaper::files::FileFailure closeFile(int fd) override;
  leaper::files::FileFailure renamePath(const std::string& from, const std::string& to) override;
  leaper::files::FileFailure removePath(const std::string& path) override;

 private:
  std::set<int> writing_;
};

// The page's own files in that storage.
// Where a script's dumps go: a folder of the page's memory, never the stored folder, under the file's own name.
// Makes that folder.
void placeDumps(std::vector<run::ScriptEvent>& events);

// The file a new run is recorded in: a new one in the stored recordings, named by the time it starts (`stamp`,
// so that names sort by age), after the recordings without a keystroke and the oldest beyond the newest nine
// have been removed.
std::string newRecordingPath(const std::string& stamp);

}  // namespace leaper::platform::web
