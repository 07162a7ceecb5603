// Recordings with the real binary, headless: a recorded game played back gives the same dumps, score file, sound
// and status, and a recording that stops matching the program is refused, naming its line.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/binary_run.hpp"

namespace leaper::e2e {
namespace {

namespace fs = std::filesystem;
using Outcome = testing::RunOutcome;

constexpr int kDumps = 15;

// A game at skill 2 that hops about until its fifth frog is lost, a name for the table, and no second game; a vram
// dump every 4 seconds of play and text dumps of the end. Every dump's name starts with `prefix`.
std::string gameScript(const std::string& prefix, bool withKeys) {
  const char* hops[] = {"Up", "Up", "Left", "Up", "Right", "Up", "Down", "Up"};
  std::string s;
  if (withKeys) s += "0 \"k\"\n100 \"2\"\n100 Enter\n200 Enter\n";
  for (int i = 0; i < 150; ++i) {
    const int t = 700 + 400 * i;
    if (withKeys) s += std::to_string(t) + " " + hops[i % 8] + "\n";
    if (i % 10 == 0) s += std::to_string(t) + " vram " + prefix + "v" + std::to_string(i / 10) + ".bin\n";
  }
  if (withKeys) s += "70000 \"ANN\"\n70000 Enter\n";
  s += "70100 text " + prefix + "table.txt\n";
  if (withKeys) s += "70200 \"n\"\n";
  return s;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> result;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    result.push_back(text.substr(start, end - start));
  return result;
}

class RecordPlayback : public testing::BinaryRun {
 protected:
  // Records the game: its outcome, with the recording in game.rec and the score file moved to recorded.SCO, so
  // that the playback starts from the same empty folder as the recorded run did.
  Outcome recordGame() {
    writeFile("game.txt", gameScript("rec-", true));
    const Outcome r = run("--headless --script game.txt --clock 01:02:03.04 --wav rec.wav --record game.rec");
    if (exists("leaper.SCO")) fs::rename(dir_ / "leaper.SCO", dir_ / "recorded.SCO");
    return r;
  }
  Outcome playBack(const std::string& recording, const std::string& options = "") {
    writeFile("dumps.txt", gameScript("play-", false));
    return run("--headless --playback " + recording + " --script dumps.txt " + options);
  }
  std::vector<std::string> lines(const std::string& name) const { return linesOf(contents(name)); }
  void writeLines(const std::string& name, const std::vector<std::string>& lines) const {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    writeFile(name, text);
  }
};

TEST_F(RecordPlayback, APlayedBackGameGivesTheSameDumpsScoreFileSoundAndStatusAndPrintsItsScore) {
  // Recording changes nothing in the run itself.
  writeFile("plain.txt", gameScript("plain-", true));
  const Outcome plain = run("--headless --script plain.txt --clock 01:02:03.04 --wav plain.wav");
  ASSERT_EQ(plain.status, 0) << plain.err;
  fs::rename(dir_ / "leaper.SCO", dir_ / "plain.SCO");
  const Outcome recorded = recordGame();
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  EXPECT_EQ(contents("recorded.SCO"), contents("plain.SCO"));
  EXPECT_EQ(contents("rec.wav"), contents("plain.wav"));
  EXPECT_EQ(recorded.out, "") << "only a playback prints the scores";

  const Outcome played = playBack("game.rec", "--wav play.wav --playback-scores played.SCO");
  EXPECT_EQ(played.status, recorded.status) << played.err;
  EXPECT_EQ(played.err, "");
  for (int i = 0; i < kDumps; ++i) {
    const std::string name = "v" + std::to_string(i) + ".bin";
    SCOPED_TRACE(name);
    ASSERT_TRUE(exists("play-" + name));
    EXPECT_EQ(contents("play-" + name), contents("rec-" + name));
    EXPECT_EQ(contents("plain-" + name), contents("rec-" + name));
  }
  EXPECT_EQ(contents("play-table.txt"), contents("rec-table.txt"));
  EXPECT_EQ(contents("played.SCO"), contents("recorded.SCO"));
  EXPECT_FALSE(exists("leaper.SCO")) << "a playback leaves the folder's table alone";
  EXPECT_EQ(contents("play.wav"), contents("rec.wav"));

  // The score the game ended with, as the table shows it: "  4590   ANN".
  const auto table = lines("rec-table.txt");
  ASSERT_GT(table.size(), 10U);
  const std::string entry = table[10];
  ASSERT_NE(entry.find("ANN"), std::string::npos) << entry;
  const std::string score = entry.substr(entry.find_first_not_of(' '), entry.find("   ANN") - entry.find_first_not_of(' '));
  EXPECT_EQ(played.out, "game 1: score " + score + "\n");
}

TEST_F(RecordPlayback, ARunCutShortIsRecordedUpToTheCutAndPlaysBackToTheSameEnd) {
  // The game's script up to 10 s, where the run is closed.
  std::string script;
  for (const auto& line : linesOf(gameScript("rec-", true)))
    if (std::stoi(line) < 10000) script += line + "\n";
  writeFile("game.txt", script + "10000 close\n");
  const Outcome recorded = run("--headless --script game.txt --clock 01:02:03.04 --record game.rec");
  ASSERT_EQ(recorded.status, 3) << recorded.err;
  EXPECT_EQ(lines("game.rec").back(), "cut 10000000000");

  const Outcome played = playBack("game.rec");
  EXPECT_EQ(played.status, 3);
  EXPECT_NE(played.err.find("game.rec:"), std::string::npos) << played.err;
  EXPECT_NE(played.err.find("the recorded run was cut short here"), std::string::npos) << played.err;
  EXPECT_EQ(played.out, "") << "no game ended";
  for (int i = 0; i < kDumps; ++i) {
    const std::string name = "v" + std::to_string(i) + ".bin";
    SCOPED_TRACE(name);
    EXPECT_EQ(exists("play-" + name), exists("rec-" + name));
    if (exists("rec-" + name)) {
      EXPECT_EQ(contents("play-" + name), contents("rec-" + name));
    }
  }
  EXPECT_TRUE(exists("rec-v2.bin"));
  EXPECT_FALSE(exists("rec-v3.bin"));
}

TEST_F(RecordPlayback, ARecordingThatStopsMatchingTheProgramIsRefusedNamingItsLine) {
  ASSERT_EQ(recordGame().status, 0);
  const std::string recording = contents("game.rec");
  const auto all = lines("game.rec");

  // Cut in the middle of a line: that line cannot be read.
  writeFile("half.rec", recording.substr(0, recording.size() / 2));
  // Without the last line end (as some editors save a file): the last line reads as it is.
  ASSERT_TRUE(recording.ends_with("\nend\n"));
  writeFile("unended.rec", recording.substr(0, recording.size() - 1));
  // Cut after a line: the recording ends before the program does.
  writeLines("short.rec", std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(all.size() / 2)));
  // The control choice changed from K to J: the game samples the joystick where the recording holds key reads.
  auto joystick = all;
  ASSERT_EQ(joystick[4], "key 107 0");
  joystick[4] = "key 106 0";
  writeLines("edited.rec", joystick);
  auto other = all;
  other[0] = "leaper-recording 2 0.0.9";
  writeLines("version.rec", other);
  other[0] = "leaper-recording 3 0.1.0";
  writeLines("format.rec", other);
  // Made before recordings held the score file: format 1, without its file lines.
  auto old = all;
  old[0] = "leaper-recording 1 0.1.0";
  std::erase_if(old, [](const std::string& line) { return line.starts_with("file "); });
  writeLines("old.rec", old);

  const struct {
    const char* file;
    int status;
    std::vector<std::string> mentions;
  } cases[] = {
      {"half.rec", 2, {"half.rec:", "cannot read", "the program asked for"}},
      {"unended.rec", 0, {}},
      {"short.rec", 3, {"short.rec: the recording ends after line " + std::to_string(all.size() / 2),
                        "the program asked for"}},
      {"edited.rec", 2, {"edited.rec:", "the program asked for a joystick sample, but the recording holds a key read"}},
      {"version.rec", 2, {"version.rec:1: recorded by leaper 0.0.9"}},
      {"format.rec", 2, {"format.rec:1: a recording of format 3; this program reads format 2"}},
      {"old.rec", 2, {"old.rec:1: a recording of format 1, made before recordings held the score file"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Outcome r = playBack(c.file);
    EXPECT_EQ(r.status, c.status) << r.err;
    for (const auto& m : c.mentions) EXPECT_NE(r.err.find(m), std::string::npos) << m << " in " << r.err;
    if (c.mentions.empty()) {
      EXPECT_EQ(r.err, "");
    }
    EXPECT_FALSE(exists("leaper.SCO")) << "a playback never touches the folder's table";
  }
}

// The score file is an input of the recorded run: a playback reads the table from the recording, whatever table
// the folder holds, and writes the table it ends with only where --playback-scores says.
TEST_F(RecordPlayback, APlaybackReadsTheTableFromTheRecordingAndLeavesTheFolderAlone) {
  writeFile("leaper.SCO", testing::scoreFixture("table.SCO"));
  ASSERT_EQ(recordGame().status, 0);
  EXPECT_NE(contents("game.rec").find("\nfile read ok 20313230302"), std::string::npos) << "the table's bytes";
  // The folder now holds another table: the playback does not see it, and leaves it as it is, ten times over.
  writeFile("leaper.SCO", testing::scoreFixture("eleven_entries.SCO"));
  for (int i = 0; i < 10; ++i) {
    const Outcome played = playBack("game.rec");
    ASSERT_EQ(played.status, 0) << played.err;
  }
  EXPECT_EQ(contents("leaper.SCO"), testing::scoreFixture("eleven_entries.SCO"));
  EXPECT_EQ(contents("play-table.txt"), contents("rec-table.txt")) << "the recorded table, not the folder's";

  fs::remove(dir_ / "leaper.SCO");
  const Outcome asked = playBack("game.rec", "--playback-scores out.SCO");
  EXPECT_EQ(asked.status, 0) << asked.err;
  EXPECT_EQ(contents("out.SCO"), contents("recorded.SCO"));
  EXPECT_FALSE(exists("leaper.SCO"));
}

// A playback of a run that never saved its table writes no file, and says so.
TEST_F(RecordPlayback, APlaybackOfARunThatSavedNothingWritesNoTable) {
  writeFile("game.txt", "0 \"k\"\n100 Enter\n200 Enter\n1000 close\n");
  ASSERT_EQ(run("--headless --script game.txt --record game.rec").status, 3);
  const Outcome played = run("--headless --playback game.rec --playback-scores out.SCO");
  EXPECT_EQ(played.status, 3);
  EXPECT_FALSE(exists("out.SCO"));
  EXPECT_NE(played.err.find("the played-back run saved no table: out.SCO is not written"), std::string::npos)
      << played.err;
}

// A recording is read within the script's limits, and never waits for a writer.
TEST_F(RecordPlayback, AnEndlessOrSilentRecordingIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo((dir_ / "pipe.rec").c_str(), 0600), 0);
  const struct {
    const char* path;
    const char* mentions;
  } cases[] = {
      {"/dev/zero", "the recording /dev/zero is larger than 16 MiB"},
      {"pipe.rec", "pipe.rec: an empty file, not a recording"},
      {".", "cannot read the recording .: it is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Outcome r = run(std::string("--headless --playback ") + c.path);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
  }
}

TEST_F(RecordPlayback, APlaybackTakesItsInputsFromTheRecordingAlone) {
  ASSERT_EQ(recordGame().status, 0);
  writeFile("keys.txt", "100 vram a.bin\n200 Up\n");
  const Outcome r = run("--headless --playback game.rec --script keys.txt");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("keys.txt:2: a playback takes its inputs from the recording"), std::string::npos) << r.err;
  EXPECT_FALSE(exists("a.bin")) << "refused before the run started";
}

// The game's recording is longer than the 256 bytes the run may write to a file here (the table's 128 fit), as on
// a full disk.
TEST_F(RecordPlayback, ARecordingThatCannotBeWrittenInFullFailsTheRun) {
  writeFile("s.txt", "0 \"k\"\n100 Enter\n200 Enter\n1000 F10\n2000 \"n\"\n");
  const auto r = endsWithin(start("--headless --script s.txt --record game.rec", 256), std::chrono::seconds(5));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 2);
  EXPECT_NE(r->err.find("cannot write the recording game.rec in full: File too large"), std::string::npos) << r->err;
  EXPECT_EQ(contents("leaper.SCO").size(), 128U) << "the table was saved";
}

}  // namespace
}  // namespace leaper::e2e
