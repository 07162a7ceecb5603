// The real file calls with one of them made to fail in a chosen way, for the failure paths of the files.
#pragma once

#include <string>

#include "platform/files/posix_file_system.hpp"

namespace leaper::testing {

class FailingFileSystem : public platform::files::PosixFileSystem {
 public:
  enum class Call { Open, Write, Sync, Close, Rename };
  using Failure = files::FileFailure;

  // Fails the `nth` (from 1) call of that kind with `failure`; the calls before and after it are real.
  FailingFileSystem(Call call, Failure failure, int nth = 1) : call_(call), failure_(failure), nth_(nth) {}

  // Opening a file and creating one beside it are both opens.
  Failure openPath(const std::string& path, Access access, int& fd) override {
    return fails(Call::Open) ? failure_ : PosixFileSystem::openPath(path, access, fd);
  }
  Failure createBeside(const std::string& path, int& fd, std::string& temporary) override {
    return fails(Call::Open) ? failure_ : PosixFileSystem::createBeside(path, fd, temporary);
  }
  Failure writeBytes(int fd, std::span<const std::uint8_t> bytes) override {
    return fails(Call::Write) ? failure_ : PosixFileSystem::writeBytes(fd, bytes);
  }
  Failure syncFile(int fd) override { return fails(Call::Sync) ? failure_ : PosixFileSystem::syncFile(fd); }
  Failure closeFile(int fd) override {
    // The descriptor is released even when the close is reported as failed, as on Linux.
    const Failure real = PosixFileSystem::closeFile(fd);
    return fails(Call::Close) ? failure_ : real;
  }
  Failure renamePath(const std::string& from, const std::string& to) override {
    return fails(Call::Rename) ? failure_ : PosixFileSystem::renamePath(from, to);
  }

 private:
  bool fails(Call call) { return call == call_ && ++seen_ == nth_; }
  Call call_;
  Failure failure_;
  int nth_;
  int seen_ = 0;
};

}  // namespace leaper::testing
