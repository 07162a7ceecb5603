// What stands between the platform and the machine for a run's inputs (the platform's and the file system's): a
// recorder for --record, a playback for --playback, or nothing. The recording is opened before anything starts, so that a recording that cannot be
// written or read is refused before a window opens; the run's exit status then has the recording's say.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/record/playback.hpp"
#include "platform/record/recorder.hpp"
#include "platform/record/recording.hpp"
#include "machine/files/file_system.hpp"
#include "machine/host.hpp"
#include "machine/input/key_source.hpp"

namespace leaper::platform::record {

// The files of --record and --playback, opened. Throws RecordingError when the one to write cannot be created or
// the one to play back cannot be read or is not a recording of this program.
class RecordingFiles {
 public:
  RecordingFiles(const std::string& recordPath, const std::string& playbackPath, std::string_view programVersion);

 private:
  friend class RunInputs;
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::string recordPath_;
  std::unique_ptr<std::FILE, Closer> out_;
  std::optional<Recording> playback_;
  std::string version_;
};

class RunInputs {
 public:
  RunInputs(machine::Host& platform, leaper::files::FileSystem& fileSystem, RecordingFiles& files);

  // What the machine is built on.
  machine::Host& host() { return recorder_ ? *recorder_ : playback_ ? static_cast<machine::Host&>(*playback_) : platform_; }
  input::KeySource* keySource() {
    return recorder_ ? static_cast<input::KeySource*>(&*recorder_) : playback_ ? &*playback_ : nullptr;
  }
  leaper::files::FileSystem& fileSystem() {
    return recorder_ ? *recorder_ : playback_ ? static_cast<leaper::files::FileSystem&>(*playback_) : fileSystem_;
  }
  bool playingBack() const { return playback_.has_value(); }

  // A playback: the bytes the played run saved at `path`, or nullopt when it saved nothing there (or this is no
  // playback).
  std::optional<std::string> savedFile(const std::string& path) const {
    return playback_ ? playback_->savedFile(path) : std::nullopt;
  }

  // A playback asked to keep the table it ends with: writes what the played run saved as `scoreFile` to `out`,
  // or says that it saved nothing. The status becomes 2 when the file cannot be written.
  int keepPlayedTable(const std::string& scoreFile, const std::string& out, int status);

  // The exit status with the recording's say: why a playback ended the run or found the recording longer than
  // the run, and a recording that could not be written in full, go to standard error; a playback that stopped
  // matching, or a recording not written in full, makes the status 2.
  int conclude(int status);

 private:
  machine::Host& platform_;
  leaper::files::FileSystem& fileSystem_;
  RecordingFiles& files_;
  std::optional<Recorder> recorder_;
  std::optional<Playback> playback_;
};

}  // namespace leaper::platform::record
