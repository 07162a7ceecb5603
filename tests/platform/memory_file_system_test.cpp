// Files in memory: what the file services rely on (open, read to the end, write, a new file beside that takes
// the old one's place, remove).
#include "platform/memory_file_system.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace leaper::platform {
namespace {

using Access = screen::FileSystem::Access;

TEST(MemoryFileSystem, ReadsWhatWasWrittenAndReportsMissingFiles) {
  MemoryFileSystem fs;
  int fd = -1;
  EXPECT_EQ(fs.openPath("a", Access::Read, fd), ENOENT);
  ASSERT_EQ(fs.openPath("a", Access::ReadWrite, fd), 0);
  const std::vector<std::uint8_t> bytes{1, 2, 3, 4, 5};
  ASSERT_EQ(fs.writeBytes(fd, bytes), 0);
  ASSERT_EQ(fs.closeFile(fd), 0);
  EXPECT_EQ(fs.closeFile(fd), EBADF);

  ASSERT_EQ(fs.openPath("a", Access::Read, fd), 0);
  std::array<std::uint8_t, 3> block{};
  std::size_t got = 0;
  ASSERT_EQ(fs.readBytes(fd, block, got), 0);
  EXPECT_EQ(got, 3U);
  ASSERT_EQ(fs.readBytes(fd, block, got), 0);
  EXPECT_EQ(got, 2U);  // fewer only at the end
  EXPECT_EQ(block[1], 5);
  ASSERT_EQ(fs.readBytes(fd, block, got), 0);
  EXPECT_EQ(got, 0U);
  EXPECT_EQ(fs.syncFile(fd), 0);
  EXPECT_EQ(fs.closeFile(fd), 0);
  EXPECT_EQ(fs.readBytes(fd, block, got), EBADF);
}

TEST(MemoryFileSystem, NewFileBesideTakesThePlaceOfTheOld) {
  MemoryFileSystem fs;
  fs.files()["score"] = {9, 9};
  int fd = -1;
  std::string temporary;
  ASSERT_EQ(fs.createBeside("score", fd, temporary), 0);
  EXPECT_NE(temporary, "score");
  int other = -1;
  std::string second;
  ASSERT_EQ(fs.createBeside("score", other, second), 0);
  EXPECT_NE(second, temporary);  // no two writers share a temporary file
  ASSERT_EQ(fs.writeBytes(fd, std::vector<std::uint8_t>{7}), 0);
  ASSERT_EQ(fs.closeFile(fd), 0);
  ASSERT_EQ(fs.renamePath(temporary, "score"), 0);
  EXPECT_EQ(fs.files().at("score"), (std::vector<std::uint8_t>{7}));
  EXPECT_FALSE(fs.files().contains(temporary));
  EXPECT_EQ(fs.renamePath(temporary, "score"), ENOENT);
  EXPECT_EQ(fs.removePath(second), 0);
  EXPECT_EQ(fs.removePath(second), ENOENT);
}

}  // namespace
}  // namespace leaper::platform
