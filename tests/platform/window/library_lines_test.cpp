// Holding back the libraries' lines: which lines are dropped, and the hold on a descriptor of the test's own.
#include "platform/window/library_lines.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "support/scratch_directory.hpp"

namespace leaper::platform::window {
namespace {

constexpr std::string_view kAlsa =
    "ALSA lib confmisc.c:855:(parse_card) cannot find card '0'\n"
    "ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default\n";

TEST(ProgramLines, DropsOnlyTheLibrarysLinesAndKeepsTheRestInOrder) {
  struct Case {
    const char* name;
    std::string written;
    LibraryLineTest test;
    std::string kept;
  };
  const Case cases[] = {
      {"only ALSA", std::string(kAlsa), isAlsaLine, ""},
      {"ours between ALSA's", "ALSA lib a.c:1:(f) x\nleaper: report\nALSA lib b.c:2:(g) y\n", isAlsaLine,
       "leaper: report\n"},
      {"an unended last line", "Illegal function call\nALSA lib a.c:1:(f) x\npartial", isAlsaLine,
       "Illegal function call\npartial"},
      {"ALSA named inside a line", "leaper: ALSA lib is quiet\n", isAlsaLine, "leaper: ALSA lib is quiet\n"},
      {"everything the library's", "error: XDG_RUNTIME_DIR is invalid\nleaper: x\n", nullptr, ""},
      {"nothing", "", isAlsaLine, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(programLines(c.written, c.test), c.kept);
  }
}

// The hold redirects a descriptor and restores it; what the test writes through it in between reaches the file
// behind it at the hold's end, without the library's lines unless they are let through.
TEST(HeldLibraryLines, WritesTheProgramsLinesAtItsEndAndEverythingWhenLetThrough) {
  for (const bool through : {false, true}) {
    SCOPED_TRACE(through);
    testing::ScratchFolder folder;
    const std::string path = (folder / "err.txt").string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const auto put = [fd](std::string_view text) {
      ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    };
    put("before\n");
    {
      const HeldLibraryLines held(through, isAlsaLine, fd);
      put(kAlsa);
      put("leaper: no sound device (x); playing silently\n");
      if (!through) {
        EXPECT_EQ(testing::fileBytes(path), "before\n") << "nothing reaches the file while held";
      }
    }
    put("after\n");
    ::close(fd);
    EXPECT_EQ(testing::fileBytes(path), "before\n" + std::string(through ? kAlsa : "") +
                                            "leaper: no sound device (x); playing silently\nafter\n");
  }
}

}  // namespace
}  // namespace leaper::platform::window
