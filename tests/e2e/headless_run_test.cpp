// The real binary, run headless with a script in a fresh folder: its dumps, its refusals and its exit statuses.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/binary_run.hpp"
#include "support/scoped_variable.hpp"

namespace leaper::e2e {
namespace {

namespace fs = std::filesystem;

using Outcome = testing::RunOutcome;
// Tests whose script goes in by runScript() need nothing from here. writeScript() serves those
// that spell out the whole command line for run(), and so have to put s.txt, or a second script
// under another name, in the folder themselves.
class HeadlessRun : public testing::BinaryRun {
 protected:
  void writeScript(const std::string& text, const char* name = "s.txt") const { writeFile(name, text); }
};

// 25 lines, each of 40 or 80 characters and ended by LF.
void expectScreenText(const std::string& text) {
  // `start` is where the current line begins. After the loop it stands just past the last LF, so
  // it equals the text's size if nothing follows that LF: "ab\ncd" leaves it at 3 against a size
  // of 5. An empty text passes that check with 0 and is caught by the line count instead.
  std::size_t start = 0;
  int lines = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1, ++lines) {
    // The LF is left out but a CR would be counted, so a dump with CRLF line ends fails with
    // widths of 41 or 81.
    const std::size_t width = end - start;
    EXPECT_TRUE(width == 40 || width == 80) << "line " << lines + 1 << " has " << width << " characters";
  }
  EXPECT_EQ(start, text.size()) << "the last line has no line end";
  EXPECT_EQ(lines, 25);
}

TEST_F(HeadlessRun, AVramDumpAtZeroWritesTheWholeGraphicsMemory) {
  const Outcome r = runScript("0 vram out.bin\n");
  // No key is in the script, so the run may be ended from outside with status 3. Both endings are
  // accepted because the dump is what is tested here.
  EXPECT_TRUE(r.status == 0 || r.status == 3) << r.status << ": " << r.err;
  // A missing file fails the test too: this form of file_size throws, and GoogleTest reports the
  // exception as a failure.
  EXPECT_EQ(fs::file_size(dir_ / "out.bin"), 16384U);
}

TEST_F(HeadlessRun, ATextDumpReadsTheScreenBackAsTwentyFiveLines) {
  // The script itself has a comment line and CRLF line ends, so both must be accepted by the
  // script reader, while the dump must still come out with bare LF.
  const Outcome r = runScript("# the screen as the first call finds it\r\n0 text screen.txt\r\n");
  EXPECT_TRUE(r.status == 0 || r.status == 3) << r.status << ": " << r.err;
  expectScreenText(contents(dir_ / "screen.txt"));
}

TEST_F(HeadlessRun, APngDumpIsAPicture) {
  runScript("0 png shot.png\n");
  // These are the eight signature bytes of a PNG file. None of them is zero, so the literal
  // compares in full, and a file shorter than eight bytes simply compares unequal.
  EXPECT_EQ(contents(dir_ / "shot.png").substr(0, 8), "\x89PNG\r\n\x1A\n");
}

TEST_F(HeadlessRun, WithoutAColourDisplayTheBannerIsShownAndAKeyEndsTheRun) {
  // The dump at 0 catches the banner, the key at 10 ends the run normally with status 0, and the
  // dump at 20 must therefore leave no file.
  const Outcome r = runScript("0 text banner.txt\n10 \"x\"\n20 text after.txt\n", "--display mono-only");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string banner = contents(dir_ / "banner.txt");
  expectScreenText(banner);
  EXPECT_NE(banner.find("Color/graphics adaptor not available"), std::string::npos) << banner;
  EXPECT_FALSE(fs::exists(dir_ / "after.txt")) << "an event after the end was delivered";
  EXPECT_FALSE(fs::exists(dir_ / "leaper.SCO"));
}

TEST_F(HeadlessRun, CloseEndsTheRunFromOutside) {
  // Both events have time 0, so their order in the script decides: the close comes first and the
  // dump after it must not be delivered.
  const Outcome r = runScript("0 close\n0 vram after.bin\n");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "after.bin"));
}

TEST_F(HeadlessRun, AScriptWithNoKeyLeftEndsTheRunFromOutside) {
  // A stick event is not a key, so nothing here could answer the program's wait for one. The run
  // has to end with status 3 instead of hanging, but not before the dump at 500 is made.
  const Outcome r = runScript("0 stick 128 128\n500 vram last.bin\n");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "last.bin")) << "the events before the end were not all delivered";
}

TEST_F(HeadlessRun, AnUnwritableDumpEndsTheRunWithAMessage) {
  const Outcome r = runScript("0 vram no_such_folder/out.bin\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("no_such_folder/out.bin"), std::string::npos) << r.err;
}

TEST_F(HeadlessRun, ABadScriptLineIsRefusedBeforeTheRunNamingTheLine) {
  // The first line is valid and due at 0. That out.bin is still absent shows the whole script is
  // checked before its first event is delivered.
  const Outcome r = runScript("0 vram out.bin\n10 Jump\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("s.txt:2:"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Jump"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "out.bin")) << "the run started";
}

// A second of sound is far more than the 4 KiB the run may write to a file here, as on a full disk.
TEST_F(HeadlessRun, ASoundFileThatCannotBeWrittenSaysWhy) {
  writeFile("s.txt", "1000 close\n");
  const auto r = endsWithin(start("--headless --script s.txt --wav out.wav", 4096), std::chrono::seconds(5));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 3);
  EXPECT_EQ(r->err, std::string("leaper: closed by the script\nleaper: cannot write the sound file out.wav: ") +
                        std::strerror(EFBIG) + "\n");
}

TEST_F(HeadlessRun, AScriptLargerThan16MiBIsRefusedWithStatus2) {
  // /dev/zero has no end and reports no useful size, so the limit must be enforced while reading;
  // a reader that waited for the end of the file would not return.
  const Outcome r = run("--headless --script /dev/zero");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "leaper: /dev/zero: the script is larger than 16 MiB\n");
}

// Memory running out (here a script of a few million keys under a small address-space limit) ends the run with a
// message and status 1. The sanitizers' builds need far more address space than the limit, so they skip it.
TEST_F(HeadlessRun, RunningOutOfMemoryEndsTheRunWithAMessage) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's build cannot run under an address-space limit";
#endif
  // Each line is 5 bytes, so the loop stops at exactly 16,000,000 bytes, or 3,200,000 keys. That
  // is below 16 MiB (16,777,216 bytes), so the script is not refused for its size before memory
  // runs out.
  std::string keys;
  while (keys.size() < 16'000'000) keys += "0 Up\n";
  writeScript(keys);
  // The limit is in KiB and is set inside the shell that system() starts, so it binds that shell
  // and the program but not the test process.
  const std::string command = "cd '" + dir_.string() + "' && ulimit -v 150000 && '" LEAPER_BINARY
                              "' --headless --script s.txt > stdout.txt 2> stderr.txt < /dev/null";
  const int raw = std::system(command.c_str());
  // system() returns a raw wait status, and WEXITSTATUS has a meaning only after a normal exit,
  // hence the ASSERT.
  ASSERT_TRUE(WIFEXITED(raw)) << raw;
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_EQ(contents("stderr.txt"), "leaper: out of memory\n");
}

TEST_F(HeadlessRun, ABadCommandLineIsRefusedWithStatus2) {
  // The script is valid, so a refusal in the cases that name it comes from the command line and
  // not from its contents.
  writeScript("0 close\n");
  struct Case {
    const char* arguments;
    const char* mentions;
  };
  // Values just past a limit (scale 0, volume 101, 24:00:00) stand beside malformed ones, empty
  // ones and options that are good alone but may not be combined, such as --record with
  // --playback.
  const Case cases[] = {
      {"--bogus", "--bogus"},
      {"--headless --script s.txt --scale 0", "--scale"},
      {"--headless --script s.txt --volume 101", "--volume"},
      {"--headless --script s.txt --volume loud", "--volume"},
      {"--headless --script s.txt --display purple", "--display"},
      {"--headless --script s.txt --clock 24:00:00", "--clock"},
      {"--headless --script s.txt --clock 10:00", "--clock"},
      {"--headless", "--script"},
      {"--clock 10:00:00", "--clock"},
      {"--headless --script missing.txt", "missing.txt"},
      {"--headless --script s.txt extra", "extra"},
      {"--headless --script ''", "script"},
      {"--headless --script s.txt --wav ''", "--wav"},
      {"--headless --script s.txt --record ''", "--record"},
      {"--headless --playback ''", "--playback"},
      {"--headless --script s.txt --record r.txt --playback r.txt", "--record"},
      {"--headless --playback s.txt --clock 10:00:00", "--clock"},
      {"--headless --playback s.txt --display mono", "--display"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome r = run(c.arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
  }
}

// Whether its value is missing or cannot be taken, an option's refusal says what the option wants, in the same
// words, before anything of the run starts.
TEST_F(HeadlessRun, AnOptionWithoutAUsableValueSaysWhatItWants) {
  writeScript("0 close\n");
  struct Case {
    const char* arguments;
    const char* says;
  };
  const Case cases[] = {
      {"--scale", "--scale needs a whole number from 1 to 16"},
      {"--scale abc", "--scale needs a whole number from 1 to 16, not 'abc'"},
      {"--scale 17", "--scale needs a whole number from 1 to 16, not '17'"},
      {"--scale 2.5", "--scale needs a whole number from 1 to 16, not '2.5'"},
      {"--scale -3", "--scale needs a whole number from 1 to 16, not '-3'"},
      {"--scale= --mute", "--scale needs a whole number from 1 to 16"},
      {"--scale --mute", "--scale needs a whole number from 1 to 16"},
      {"--volume", "--volume needs a whole number from 0 to 100"},
      {"--volume loud", "--volume needs a whole number from 0 to 100, not 'loud'"},
      {"--volume 99999999999", "--volume needs a whole number from 0 to 100, not '99999999999'"},
      {"--display", "--display needs colour, mono or mono-only"},
      {"--display purple", "--display needs colour, mono or mono-only, not 'purple'"},
      {"--clock", "--clock needs a time of day, HH:MM:SS or HH:MM:SS.hh"},
      {"--clock 24:00:00", "--clock needs a time of day, HH:MM:SS or HH:MM:SS.hh, not '24:00:00'"},
      {"--script", "--script needs a file name"},
      {"--script ''", "--script needs a file name"},
      {"--wav", "--wav needs a file name"},
      {"--record ''", "--record needs a file name"},
      {"--playback", "--playback needs a recording's file name"},
      {"--playback-scores", "--playback-scores needs a file name"},
      {"--playback-scores t.SCO", "--playback-scores needs --playback FILE"},
      {"--headless", "--headless needs --script FILE or --playback FILE"},
      {"--speed 8", "--speed needs --playback FILE"},
      {"--playback r.rec --speed 0", "--speed needs a whole number from 1 to 64, not '0'"},
      {"--playback r.rec --speed 65", "--speed needs a whole number from 1 to 64, not '65'"},
      {"--headless --playback r.rec --speed 8",
       "--speed is for the window: a headless playback runs as fast as it can"},
      {"--scores --headless --script s.txt",
       "--scores prints the table and plays nothing: it goes with no run option but --data-dir"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome r = run(c.arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "leaper: " + std::string(c.says) + "\nTry leaper --help.\n");
    EXPECT_EQ(r.out, "");
  }
}

// Without --headless a bad command line must be refused before the window opens. The video driver named here
// does not exist, so a run that got as far as opening the window would end with status 1 instead, and no test
// can ever open a real one.
TEST_F(HeadlessRun, ABadWindowCommandLineIsRefusedBeforeTheWindowOpens) {
  const testing::ScopedVariable videoDriver("SDL_VIDEODRIVER", "no_such_video_driver");
  // This one file serves two cases: as a script its first line is bad, and as a playback it is not
  // a recording.
  writeScript("0 Jump\n", "bad.txt");
  struct Case {
    const char* arguments;
    const char* mentions;
  };
  const Case cases[] = {
      {"--scale 0", "--scale"},
      {"--volume 101", "--volume"},
      {"--display purple", "--display"},
      {"--script missing.txt", "missing.txt"},
      {"--script bad.txt", "bad.txt:1:"},
      {"--script ''", "script"},
      {"--wav ''", "--wav"},
      {"--mute extra", "extra"},
      {"--playback missing.txt", "missing.txt"},
      {"--playback bad.txt", "bad.txt:1: not a recording"},
      {"--record no/such/folder/r.txt", "--record no/such/folder/r.txt: the folder no/such/folder cannot be used"},
      {"--wav no/such/folder/r.wav", "--wav no/such/folder/r.wav: the folder no/such/folder cannot be used"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome r = run(c.arguments);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
  }
}

// With no display to open the window on, the terminal gets the program's own line and nothing of what the video
// drivers say while SDL tries them in turn, unless --verbose lets that through (before the program's line). The
// sanitizers' builds skip it: they would report the display libraries' own leaks.
TEST_F(HeadlessRun, WithoutADisplayOnlyTheProgramsOwnLineReachesTheTerminal) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the display libraries' own leaks";
#endif
  // All four matter on a desktop machine: Wayland clients look for a default socket in
  // XDG_RUNTIME_DIR even without WAYLAND_DISPLAY, and a driver named in SDL_VIDEODRIVER might need
  // no display at all.
  const testing::ScopedVariable display("DISPLAY", nullptr);
  const testing::ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
  const testing::ScopedVariable runtime("XDG_RUNTIME_DIR", nullptr);
  const testing::ScopedVariable driver("SDL_VIDEODRIVER", nullptr);
  const std::string own =
      "leaper: no display to open the window on (is DISPLAY set?); leaper --headless --script FILE plays without "
      "one\n";
  const Outcome quiet = run("");
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(quiet.err, own);
  const Outcome verbose = run("--verbose");
  EXPECT_EQ(verbose.status, 1);
  // Without this guard a shorter output would make the unsigned subtraction below wrap round, and
  // substr would throw.
  ASSERT_GE(verbose.err.size(), own.size());
  // What comes before the program's line depends on the machine's drivers, so just the end is
  // compared.
  EXPECT_EQ(verbose.err.substr(verbose.err.size() - own.size()), own);
}

TEST_F(HeadlessRun, HelpListsEveryOptionOnALineOfItsOwn) {
  const Outcome r = run("--help");
  EXPECT_EQ(r.status, 0);
  const char* options[] = {"--help",  "--version",  "--scale", "--fullscreen", "--square-pixels", "--mute",
                           "--volume", "--display", "--data-dir", "--headless", "--script",     "--clock", "--wav",
                           "--record", "--playback", "--verbose"};
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(r.out.substr(start, end - start));
  for (const char* option : options) {
    SCOPED_TRACE(option);
    int found = 0;
    for (const auto& line : lines) {
      // The names an option line declares: its first word, such as "-h,--help" or "--scale".
      const std::size_t first = line.find_first_not_of(' ');
      if (first == std::string::npos || line[first] != '-') continue;
      // Commas at both ends make the search match whole names: "-h,--help" becomes ",-h,--help,",
      // and "--playback" is not found in ",--playback-scores,". If no space follows, the length is
      // huge and substr stops at the line's end.
      const std::string names = "," + line.substr(first, line.find(' ', first) - first) + ",";
      if (names.find("," + std::string(option) + ",") != std::string::npos) ++found;
    }
    // Exactly one, so an option listed twice fails like one left out.
    EXPECT_EQ(found, 1) << r.out;
  }
}

TEST_F(HeadlessRun, HelpFitsAnEightyColumnTerminalAndNamesTheKeysAndTheScoreFile) {
  // A fixed data folder makes the path that the help must show, /somewhere/data/leaper, the same
  // on each machine.
  const testing::ScopedVariable xdg("XDG_DATA_HOME", "/somewhere/data");
  const Outcome r = run("--help");
  EXPECT_EQ(r.status, 0);
  std::size_t start = 0;
  for (std::size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80U) << r.out.substr(start, end - start);
  EXPECT_EQ(start, r.out.size()) << "the help does not end with a line end";
  for (const char* text : {"cursor keys", "Esc", "F10", "Ctrl+Break", "leaper.SCO", "/somewhere/data/leaper"})
    EXPECT_NE(r.out.find(text), std::string::npos) << text << " is missing from\n" << r.out;
}

TEST_F(HeadlessRun, VersionNamesTheProgram) {
  const Outcome r = run("--version");
  EXPECT_EQ(r.status, 0);
  // Searching backwards from position 0 can match just at the start, so this tests for a prefix.
  EXPECT_EQ(r.out.rfind("leaper ", 0), 0U) << r.out;
}

}  // namespace
}  // namespace leaper::e2e
