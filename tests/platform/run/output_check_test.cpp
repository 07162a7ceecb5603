// Files compared by identity, not by spelling, outputs checked before a run without creating anything, and opened
// without waiting.
#include "platform/run/output_check.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_directory.hpp"

namespace leaper::platform::run {
namespace {

namespace fs = std::filesystem;
using leaper::testing::putFileBytes;

// Follows an output path through the checks made before a run and on to its opening. sameFile
// decides whether two paths name one file, clashAmong applies that question to a run's named
// files, cannotWrite and notAnOutput judge a path by what stands there, and openOutputFile opens
// it. The tests use relative names, so they act on the current directory, and the exact listing in
// one of them needs that directory to start empty.
class OutputCheck : public leaper::testing::ScratchDirectory {};

TEST_F(OutputCheck, FilesAreTheSameByIdentityNotBySpelling) {
  fs::create_directory("sub");
  putFileBytes("leaper.SCO", "table");
  putFileBytes("other.txt", "x");
  fs::create_symlink("leaper.SCO", "link.SCO");
  // A hard link is a second name with a path of its own, so comparing resolved paths alone would
  // miss this pair.
  fs::create_hard_link("leaper.SCO", "hard.SCO");
  // The folder sub exists but sub/new.wav does not, so this link matches its target only if it is
  // followed to a name that is still free.
  fs::create_symlink("sub/new.wav", "dangling.wav");
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"leaper.SCO", "./leaper.SCO", true},
      {"leaper.SCO", "sub/../leaper.SCO", true},
      {"leaper.SCO", "link.SCO", true},
      {"leaper.SCO", "hard.SCO", true},
      {"leaper.SCO", "other.txt", false},
      {"new.wav", "./sub/../new.wav", true},  // neither exists: the resolved paths
      {"dangling.wav", "sub/new.wav", true},  // writing through the link creates its target
      {"new.wav", "sub/new.wav", false},
      {"leaper.SCO", "new.wav", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(sameFile(c.a, c.b), c.same);
    // Asked both ways round, because a link or a missing file may stand on either side.
    EXPECT_EQ(sameFile(c.b, c.a), c.same);
  }
}

TEST_F(OutputCheck, AnOutputMayNotBeAnInputTheScoreFileOrAnotherOutput) {
  putFileBytes("leaper.SCO", "table");
  putFileBytes("keep.txt", "0 Up\n");
  // The flag marks what the run writes. Two entries for one file clash when at least one is
  // written, unless both carry the same fourth member, as the two dumps to out.bin do.
  const NamedFile score{"the score file", "leaper.SCO", false};
  const NamedFile script{"--script", "keep.txt", false};
  // The clash is the whole message. It names a written file before an input, and of two written
  // files the later in the list: --record a.wav comes before --wav a.wav.
  const struct {
    std::vector<NamedFile> files;
    std::optional<std::string> clash;
  } cases[] = {
      {{score, script, {"--wav", "run.wav", true}, {"--record", "run.rec", true}}, std::nullopt},
      {{score, script, {"--wav", "leaper.SCO", true}},
       "--wav leaper.SCO is the same file as the score file leaper.SCO: the run would write over it"},
      {{score, script, {"--record", "./keep.txt", true}},
       "--record ./keep.txt is the same file as --script keep.txt: the run would write over it"},
      {{score, {"--wav", "a.wav", true}, {"--record", "a.wav", true}},
       "--record a.wav is the same file as --wav a.wav: the run would write over it"},
      {{score, script, {"a dump of line 3", "out.bin", true, "dumps"}, {"a dump of line 4", "./out.bin", true, "dumps"}},
       std::nullopt},
      {{score, {"--wav", "w.wav", true}, {"a dump of line 2", "w.wav", true, "dumps"}},
       "a dump of line 2 w.wav is the same file as --wav w.wav: the run would write over it"},
      {{{"--wav", "in.txt", true}, {"--script", "in.txt", false}},
       "--wav in.txt is the same file as --script in.txt: the run would write over it"},
      {{score, script, {"a dump of line 3", "keep.txt", true}},
       "a dump of line 3 keep.txt is the same file as --script keep.txt: the run would write over it"},
      {{score, {"--script", "leaper.SCO", false}}, std::nullopt},  // two inputs may be one file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clash.value_or("no clash"));
    EXPECT_EQ(clashAmong(c.files), c.clash);
  }
}

// A socket file at `path`, as a server leaves one; false when none can be made here.
bool makeSocketFile(const std::string& path) {
  // Zero-filled because std::string::copy writes no terminator; the zeros left after the path end
  // it.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path that exactly fills sun_path is refused too, since it would leave no room for the
  // terminating zero.
  if (path.size() >= sizeof address.sun_path) return false;
  path.copy(address.sun_path, path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const bool made = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  // Closing the descriptor leaves the name that bind made in the folder, and that is the file the
  // test needs.
  if (fd >= 0) ::close(fd);
  return made;
}

TEST_F(OutputCheck, AnOutputMustBeANewOrAWritableRegularFile) {
  fs::create_directory("folder");
  putFileBytes("a-file", "x");
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  ASSERT_TRUE(makeSocketFile("socket"));
  fs::create_symlink("pipe", "link-to-pipe");
  EXPECT_EQ(cannotWrite("new.wav"), std::nullopt);
  EXPECT_EQ(cannotWrite("folder/new.wav"), std::nullopt);
  EXPECT_EQ(cannotWrite("a-file"), std::nullopt);
  EXPECT_EQ(cannotWrite("folder"), "it is a directory");
  EXPECT_EQ(cannotWrite("pipe"), "it is a FIFO (a named pipe), not a regular file");
  // The link is followed, so the answer describes the pipe and not the link.
  EXPECT_EQ(cannotWrite("link-to-pipe"), "it is a FIFO (a named pipe), not a regular file");
  EXPECT_EQ(cannotWrite("/dev/null"), "it is a device, not a regular file");
  EXPECT_EQ(cannotWrite("socket"), "it is a socket, not a regular file");
  EXPECT_EQ(cannotWrite("/nonexistent/dir/x.wav"),
            "the folder /nonexistent/dir cannot be used: No such file or directory");
  EXPECT_EQ(cannotWrite("a-file/x.wav"), "the folder a-file is not a directory");
  for (const char* path : {"new.wav", "a-file"}) EXPECT_EQ(notAnOutput(path), std::nullopt) << path;
  EXPECT_EQ(notAnOutput("pipe"), cannotWrite("pipe"));
  // A check that tried a path by opening it for writing would leave new.wav in this listing.
  EXPECT_EQ(testing::directoryNames(),
            (std::vector<std::string>{"a-file", "folder", "link-to-pipe", "pipe", "socket"}))
      << "nothing was created";
}

// An output is opened without waiting for anything: a FIFO without a reader is refused at once, one with a reader
// stays non-blocking (so that no write waits either), and a regular file is emptied and written as usual.
TEST_F(OutputCheck, AnOutputIsOpenedWithoutWaiting) {
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  // Cleared so that ENXIO can only come from the call below; it is what a non-blocking, write-only
  // open of a FIFO without a reader gives.
  errno = 0;
  EXPECT_EQ(openOutputFile("pipe"), nullptr);
  EXPECT_EQ(errno, ENXIO);

  // The reader must not block either: a plain read-only open would wait for a writer, which this
  // test opens only afterwards.
  const int reader = ::open("pipe", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::FILE* piped = openOutputFile("pipe");
  ASSERT_NE(piped, nullptr);
  EXPECT_NE(::fcntl(::fileno(piped), F_GETFL) & O_NONBLOCK, 0);
  std::fclose(piped);
  ::close(reader);

  putFileBytes("a-file", "old bytes");
  std::FILE* file = openOutputFile("a-file");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(::fcntl(::fileno(file), F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(std::fputs("new", file), 1);
  EXPECT_EQ(std::fclose(file), 0);
  // Without emptying the file first, the three new bytes would leave "new bytes" behind.
  EXPECT_EQ(testing::fileBytes("a-file"), "new");
}

}  // namespace
}  // namespace leaper::platform::run
