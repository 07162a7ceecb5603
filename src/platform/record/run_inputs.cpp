// Opening the recording before the run and accounting for it after.
#include "platform/record/run_inputs.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/run/output_check.hpp"

namespace leaper::platform::record {

RecordingFiles::RecordingFiles(const std::string& recordPath, const std::string& playbackPath,
                               std::string_view programVersion)
    : recordPath_(recordPath), version_(programVersion) {
  // Loaded before the output is opened, so a refused playback throws while the path to write is
  // still untouched.
  if (!playbackPath.empty()) playback_ = loadRecording(playbackPath, programVersion);
  if (!recordPath.empty()) {
    out_.reset(run::openOutputFile(recordPath));
    if (!out_) throw RecordingError("cannot write the recording " + recordPath + ": " + std::strerror(errno));
  }
}

RunInputs::RunInputs(machine::Host& platform, leaper::files::FileSystem& fileSystem, RecordingFiles& files)
    : platform_(platform), fileSystem_(fileSystem), files_(files) {
  // The recorder gets a bare pointer: the stream stays owned by the RecordingFiles, which must
  // outlive this object.
  if (files.out_) recorder_.emplace(platform, fileSystem, files.out_.get(), files.version_);
  // The recording is moved out, so one RecordingFiles can supply the playback of only one
  // RunInputs.
  if (files.playback_) playback_.emplace(platform, std::move(*files.playback_));
}

int RunInputs::keepPlayedTable(const std::string& scoreFile, const std::string& out, int status) {
  if (!playback_ || out.empty()) return status;
  const auto table = playback_->savedFile(scoreFile);
  if (!table) {
    std::fprintf(stderr, "leaper: the played-back run saved no table: %s is not written\n", out.c_str());
    return status;
  }
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file(run::openOutputFile(out));
  // Buffered bytes may reach the file only at the close, so a failing fclose counts as a failed
  // write. The release keeps the Closer from closing the stream a second time; after a short
  // fwrite it is the Closer that closes it.
  const bool written = file && std::fwrite(table->data(), 1, table->size(), file.get()) == table->size() &&
                       std::fclose(file.release()) == 0;
  if (written) return status;
  std::fprintf(stderr, "leaper: cannot write the played-back table %s: %s\n", out.c_str(), std::strerror(errno));
  // An earlier failure keeps its own status; only success turns into BadInput.
  return status == 0 ? static_cast<int>(machine::ExitStatus::BadInput) : status;
}

int RunInputs::conclude(int status) {
  if (playback_ && playback_->verdict()) {
    const auto& verdict = *playback_->verdict();
    std::fprintf(stderr, "leaper: %s\n", verdict.message.c_str());
    // Here BadInput replaces even a status that is not 0. Any other verdict is printed and leaves
    // the status alone.
    if (verdict.how == machine::ExitStatus::BadInput) status = static_cast<int>(machine::ExitStatus::BadInput);
  }
  if (recorder_) {
    std::string fault = recorder_->writeFault();
    // The close runs only when no write has failed so far, so the first fault is the one reported.
    // It empties out_ while the recorder still has the old pointer: call this once, after the last
    // input is recorded.
    if (fault.empty() && std::fclose(files_.out_.release()) != 0) fault = std::strerror(errno);
    if (!fault.empty()) {
      std::fprintf(stderr, "leaper: cannot write the recording %s in full: %s\n", files_.recordPath_.c_str(),
                   fault.c_str());
      if (status == 0) status = static_cast<int>(machine::ExitStatus::BadInput);
    }
  }
  return status;
}

}  // namespace leaper::platform::record
