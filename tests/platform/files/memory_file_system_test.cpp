// Files in memory: what the file services rely on (open, read to the end, write, a new file beside that takes
// the old one's place, remove).
#include "platform/files/memory_file_system.hpp"

#include <gtest/gtest.h>


namespace leaper::platform::files {
namespace {

using Access = leaper::files::FileSystem::Access;
using leaper::files::FileFailure;

TEST(MemoryFileSystem, ReadsWhatWasWrittenAndReportsMissingFiles) {
  MemoryFileSystem fs;
  int fd = -1;
  EXPECT_EQ(fs.openPath("a", Access::Read, fd), FileFailure::NotFound);
  ASSERT_EQ(fs.openPath("a", Access::ReadWrite, fd), FileFailure::None);
  const std::vector<std::uint8_t> bytes{1, 2, 3, 4, 5};
  ASSERT_EQ(fs.writeBytes(fd, bytes), FileFailure::None);
  ASSERT_EQ(fs.closeFile(fd), FileFailure::None);
  EXPECT_EQ(fs.closeFile(fd), FileFailure::Other);

  ASSERT_EQ(fs.openPath("a", Access::Read, fd), FileFailure::None);
  std::array<std::uint8_t, 3> block{};
  std::size_t got = 0;
  ASSERT_EQ(fs.readBytes(fd, block, got), FileFailure::None);
  EXPECT_EQ(got, 3U);
  ASSERT_EQ(fs.readBytes(fd, block, got), FileFailure::None);
  EXPECT_EQ(got, 2U);  // fewer only at the end
  EXPECT_EQ(block[1], 5);
  ASSERT_EQ(fs.readBytes(fd, block, got), FileFailure::None);
  EXPECT_EQ(got, 0U);
  EXPECT_EQ(fs.syncFile(fd), FileFailure::None);
  EXPECT_EQ(fs.closeFile(fd), FileFailure::None);
  EXPECT_EQ(fs.readBytes(fd, block, got), FileFailure::Other);
}

TEST(MemoryFileSystem, NewFileBesideTakesThePlaceOfTheOld) {
  MemoryFileSystem fs;
  fs.files()["score"] = {9, 9};
  int fd = -1;
  std::string temporary;
  ASSERT_EQ(fs.createBeside("score", fd, temporary), FileFailure::None);
  EXPECT_NE(temporary, "score");
  int other = -1;
  std::string second;
  ASSERT_EQ(fs.createBeside("score", other, second), FileFailure::None);
  EXPECT_NE(second, temporary);  // no two writers share a temporary file
  ASSERT_EQ(fs.writeBytes(fd, std::vector<std::uint8_t>{7}), FileFailure::None);
  ASSERT_EQ(fs.closeFile(fd), FileFailure::None);
  ASSERT_EQ(fs.renamePath(temporary, "score"), FileFailure::None);
  EXPECT_EQ(fs.files().at("score"), (std::vector<std::uint8_t>{7}));
  EXPECT_FALSE(fs.files().contains(temporary));
  EXPECT_EQ(fs.renamePath(temporary, "score"), FileFailure::NotFound);
  EXPECT_EQ(fs.removePath(second), FileFailure::None);
  EXPECT_EQ(fs.removePath(second), FileFailure::NotFound);
}

// The save's lock makes sure the file exists; an overwrite never makes one, and goes over an existing file's bytes,
// which stay until the sync cuts them; a file larger than any table is not opened to be read.
TEST(MemoryFileSystem, ALockMakesTheFileAndAnOverwriteGoesOverTheOldBytesUntilTheSyncCutsThem) {
  MemoryFileSystem fs;
  int fd = -1;
  EXPECT_EQ(fs.openPath("a", Access::Overwrite, fd), FileFailure::NotFound);
  EXPECT_FALSE(fs.files().contains("a"));
  ASSERT_EQ(fs.lockFile("a", fd), FileFailure::None);
  EXPECT_TRUE(fs.files().contains("a"));
  EXPECT_EQ(fs.closeFile(fd), FileFailure::None);
  fs.files()["a"] = {1, 2, 3};
  ASSERT_EQ(fs.openPath("a", Access::Overwrite, fd), FileFailure::None);
  EXPECT_EQ(fs.files().at("a"), (std::vector<std::uint8_t>{1, 2, 3}));
  const std::vector<std::uint8_t> bytes{9};
  ASSERT_EQ(fs.writeBytes(fd, bytes), FileFailure::None);
  EXPECT_EQ(fs.files().at("a"), (std::vector<std::uint8_t>{9, 2, 3}));
  ASSERT_EQ(fs.syncFile(fd), FileFailure::None);
  EXPECT_EQ(fs.files().at("a"), bytes);
  EXPECT_EQ(fs.closeFile(fd), FileFailure::None);

  fs.files()["big"].resize(64 * 1024 + 1);
  EXPECT_EQ(fs.openPath("big", Access::Read, fd), FileFailure::TooLarge);
  ASSERT_EQ(fs.openPath("big", Access::ReadWrite, fd), FileFailure::None);
  EXPECT_EQ(fs.closeFile(fd), FileFailure::None);
}

}  // namespace
}  // namespace leaper::platform::files
