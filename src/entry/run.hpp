// One run of the program, wired the same way by every front door: the devices that the platform shares with the
// game (built first and handed to both), the recorder or playback around the platform, the machine on them, the
// play, and the exit status with the recording's and the sound file's say.
#pragma once

#include <functional>
#include <string>

#include "app/driver.hpp"
#include "platform/record/run_inputs.hpp"
#include "machine/devices.hpp"
#include "machine/files/file_system.hpp"
#include "machine/host.hpp"

namespace leaper::entry {

struct RunOutputs {
  std::string wavPath;  // empty: no sound file, and no sound history kept for one
  platform::record::RecordingFiles* recording = nullptr;  // null: the run is neither recorded nor played back
  std::string playbackScoresPath;  // a playback: where the table it saved is written (empty: nowhere)
  app::GameEnded gameEnded = nullptr;  // told of each game as it ends, when given
};

class Run {
 public:
  // `watcher`: the platform's watcher of the screen (see video::DisplayWatcher), if it has one.
  explicit Run(RunOutputs outputs, video::DisplayWatcher* watcher = nullptr);
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // For the platform's constructor, before the play.
  machine::Devices& devices() { return devices_; }

  // How a platform has the program played: `play` runs it until endProgram and gives its exit status. By default
  // it runs on the calling thread; the window runs it on its game thread, and a platform may add its own say.
  using Drive = std::function<int(const std::function<int()>& play)>;
  // Plays the program on the platform and the file system (made after the platform, whose waits its lock waits
  // in); `endTime` is the platform's time once the play is over (the sound file ends there; asked only when there
  // is one). A playback prints the final score of each game.
  int play(machine::Host& platform, files::FileSystem& files, const std::function<machine::Nanos()>& endTime,
           const Drive& drive = nullptr);

 private:
  RunOutputs outputs_;
  platform::record::RecordingFiles noRecording_{"", "", ""};
  machine::Devices devices_;
};

}  // namespace leaper::entry
