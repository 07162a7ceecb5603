// Opening the recording before the run and accounting for it after.
#include "platform/record/run_inputs.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

namespace leaper::platform::record {

RecordingFiles::RecordingFiles(const std::string& recordPath, const std::string& playbackPath,
                               std::string_view programVersion)
    : recordPath_(recordPath), version_(programVersion) {
  if (!playbackPath.empty()) playback_ = loadRecording(playbackPath, programVersion);
  if (!recordPath.empty()) {
    out_.reset(std::fopen(recordPath.c_str(), "w"));
    if (!out_) throw RecordingError("cannot write the recording " + recordPath + ": " + std::strerror(errno));
  }
}

RunInputs::RunInputs(screen::Host& platform, RecordingFiles& files) : platform_(platform), files_(files) {
  if (files.out_) recorder_.emplace(platform, files.out_.get(), files.version_);
  if (files.playback_) playback_.emplace(platform, std::move(*files.playback_));
}

int RunInputs::conclude(int status) {
  if (playback_ && playback_->verdict()) {
    const auto& verdict = *playback_->verdict();
    std::fprintf(stderr, "leaper: %s\n", verdict.message.c_str());
    if (verdict.how == screen::ExitStatus::BadInput) status = static_cast<int>(screen::ExitStatus::BadInput);
  }
  if (recorder_) {
    std::string fault = recorder_->writeFault();
    if (fault.empty() && std::fclose(files_.out_.release()) != 0) fault = std::strerror(errno);
    if (!fault.empty()) {
      std::fprintf(stderr, "leaper: cannot write the recording %s in full: %s\n", files_.recordPath_.c_str(),
                   fault.c_str());
      if (status == 0) status = static_cast<int>(screen::ExitStatus::BadInput);
    }
  }
  return status;
}

}  // namespace leaper::platform::record
