// The real file calls with one of them made to fail with a chosen errno, for the failure paths of the files.
#pragma once

#include <string>

#include "platform/posix_file_system.hpp"

namespace leaper::testing {

class FailingFileSystem : public platform::PosixFileSystem {
 public:
  enum class Call { Open, Write, Sync, Close, Rename };

  // Fails the `nth` (from 1) call of that kind with err; the calls before and after it are real.
  FailingFileSystem(Call call, int err, int nth = 1) : call_(call), err_(err), nth_(nth) {}

  // Opening a file and creating one beside it are both opens.
  int openPath(const std::string& path, Access access, int& fd) override {
    return fails(Call::Open) ? err_ : PosixFileSystem::openPath(path, access, fd);
  }
  int createBeside(const std::string& path, int& fd, std::string& temporary) override {
    return fails(Call::Open) ? err_ : PosixFileSystem::createBeside(path, fd, temporary);
  }
  int writeBytes(int fd, std::span<const std::uint8_t> bytes) override {
    return fails(Call::Write) ? err_ : PosixFileSystem::writeBytes(fd, bytes);
  }
  int syncFile(int fd) override { return fails(Call::Sync) ? err_ : PosixFileSystem::syncFile(fd); }
  int closeFile(int fd) override {
    // The descriptor is released even when the close is reported as failed, as on Linux.
    const int real = PosixFileSystem::closeFile(fd);
    return fails(Call::Close) ? err_ : real;
  }
  int renamePath(const std::string& from, const std::string& to) override {
    return fails(Call::Rename) ? err_ : PosixFileSystem::renamePath(from, to);
  }

 private:
  bool fails(Call call) { return call == call_ && ++seen_ == nth_; }
  Call call_;
  int err_;
  int nth_;
  int seen_ = 0;
};

}  // namespace leaper::testing
