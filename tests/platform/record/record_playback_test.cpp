// Recording a run's inputs and playing them back on the headless platform: the same reads at the same virtual
// times, the recording written as the run goes, an end from outside recorded where it fell, and a playback that
// ends the run the moment the program asks for something the recording does not hold next.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.hpp"
#include "platform/files/posix_file_system.hpp"
#include "platform/record/playback.hpp"
#include "platform/record/recorder.hpp"
#include "platform/record/recording.hpp"
#include "scores/high_score_file.hpp"
#include "scores/high_scores.hpp"
#include "machine/files/files.hpp"
#include "machine/files/run_error.hpp"
#include "machine/input/key_codes.hpp"
#include "machine/input/key_reads.hpp"
#include "machine/machine.hpp"
#include "machine/program_end.hpp"
#include "machine/video/video_memory.hpp"
#include "machine/wait.hpp"
#include "support/scratch_directory.hpp"
#include "support/stop_signals.hpp"

namespace leaper::platform::record {
namespace {

using namespace std::chrono_literals;
using machine::ExitStatus;
using machine::Interruption;
using machine::Nanos;
using leaper::testing::fileBytes;
using leaper::testing::putFileBytes;

// The recorder writes this version into the header and every playback here parses with it. Had the
// two differed, the header would be refused before a single input was played.
constexpr const char* kVersion = "0.1.0";

// A file in memory that the recorder writes to; what it holds so far is readable after every flush.
class MemoryFile {
 public:
  // The stream keeps the addresses of both members and updates them at each flush or close, so
  // they must live exactly as long as the stream does.
  MemoryFile() : file_(open_memstream(&data_, &size_)) {}
  ~MemoryFile() {
    // The close comes first, because it may still write to the buffer or move it. The buffer
    // itself belongs to the caller and is freed afterwards.
    std::fclose(file_);
    std::free(data_);
  }
  // A copy would close the same stream and free the same buffer a second time, while the stream
  // went on updating the first object's members.
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  std::FILE* file() const { return file_; }
  // Shows the state at the last flush, so a test that reads it also checks that the recorder has
  // flushed. The explicit size keeps any zero bytes.
  std::string text() const { return std::string(data_, size_); }

 private:
  // Both must be declared before the stream: members are initialised in this order, and a later
  // initialiser would set the values that open_memstream has stored back to null and zero.
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* file_;
};

// A machine whose host is a recorder over the headless platform.
struct RecordedMachine {
  // The members are built in declaration order and each takes references to earlier ones, so the
  // order matters. On the way out the recorder goes before the memory file closes its stream.
  explicit RecordedMachine(headless::HeadlessOptions options = {}) : platform(devices, std::move(options)) {}
  machine::Devices devices;
  headless::HeadlessPlatform platform;
  // Another program's lock is waited for in the platform's waits, as the program's file calls wait for it.
  files::PosixFileSystem fileSystem{[this](Nanos length) { platform.waitOutside(length); }};
  MemoryFile out;
  Recorder recorder{platform, fileSystem, out.file(), kVersion};
  // The recorder, not the platform, is the machine's host, so a call such as machine.host.finish()
  // passes through it and can leave a line in the recording.
  machine::Machine machine{recorder, devices, recorder, &recorder};
};

// A machine whose host plays a recording back over the headless platform.
struct PlayedMachine {
  // The name r.txt is only a label for messages, which is why the expected texts begin with it. A
  // header that does not match throws here, before the test makes its first request.
  PlayedMachine(const std::string& recording, headless::HeadlessOptions options = {})
      : platform(devices, std::move(options)), playback(platform, parseRecording(recording, "r.txt", kVersion)) {}
  machine::Devices devices;
  headless::HeadlessPlatform platform;
  Playback playback;
  machine::Machine machine{playback, devices, playback, &playback};
};

std::vector<run::ScriptEvent> parseScriptText(const std::string& text) {
  std::istringstream in(text);
  return run::parseScript(in);
}

std::string header() { return headerLine(kVersion) + "\ndisplay colour\n"; }

std::string timeText(Nanos t) { return std::to_string(t.count()); }

// A small program that asks for every kind of input, and what it saw, with the time of each step.
std::string program(machine::Machine& m) {
  // The clock is asked for before anything else, which puts its line first among the recorded
  // inputs, right after the display.
  std::string seen = machine::clockText(m);
  auto note = [&](const std::string& what, const std::string& result) {
    // The read is an argument of note, so it has finished by the time the clock is looked at. A
    // key wait is therefore noted with the time it ended: wait[bc] stands at 700 ms, not at 100
    // ms.
    seen += " " + what + "[" + result + "]@" + timeText(m.host.now());
  };
  note("poll", input::readKey(m));
  machine::waitFor(m, 100ms);
  note("poll", input::readKey(m));
  // The first axis is read in a statement of its own, since the operands of one + expression may
  // be evaluated in either order. The two reads share one sample: the recording holds a single
  // stick line for both.
  const int x = input::readStick(m, 0);
  note("stick", std::to_string(x) + "," + std::to_string(input::readStick(m, 1)));
  note("wait", input::waitKeys(m, 2));
  // The flush leaves no line of its own. It shows only in the next poll, which is recorded as "key
  // none" although a d had been typed.
  input::flushKeyboard(m);
  note("poll", input::readKey(m));
  return seen;
}

headless::HeadlessOptions scriptedInputs() {
  headless::HeadlessOptions options;
  // The hundredths are missing from the text the program sees, 10:20:30, but the recording keeps
  // them as 10:20:30.40.
  options.clockAtZero = {10, 20, 30, 40};
  return options;
}

// The times fall between the program's steps: the a comes after the poll at 0 and before the one
// at 100 ms, the stick has moved by 80 ms, and the last text arrives while the program waits for
// two keys.
void scheduleInputs(headless::HeadlessPlatform& p) {
  p.scheduleText(50ms, "a");
  p.scheduleStick(80ms, 17, 230);
  p.scheduleText(700ms, "bcd");  // the d is flushed unread
}

TEST(RecordAndPlayBack, APlaybackGivesTheProgramTheRecordedReadsAtTheRecordedTimes) {
  RecordedMachine recorded(scriptedInputs());
  scheduleInputs(recorded.platform);
  const std::string original = program(recorded.machine);
  EXPECT_EQ(original, "10:20:30 poll[]@0 poll[a]@100000000 stick[17,230]@100000000 wait[bc]@700000000 poll[]@700000000");
  // Finishing writes the end line, so the text is taken only after it.
  recorded.machine.host.finish();
  const std::string recording = recorded.out.text();
  // The plain 100 ms wait leaves no line, because it takes nothing from outside. Each key of the
  // two-key wait has its own pair of lines, and the second wait has the same time as the first
  // since both keys arrived together.
  EXPECT_EQ(recording, header() +
                           "clock 10:20:30.40\n"
                           "key none\n"
                           "key 97 0\n"
                           "stick 17 230 - -\n"
                           "wait 700000000\n"
                           "key 98 0\n"
                           "wait 700000000\n"
                           "key 99 0\n"
                           "key none\n"
                           "end\n");

  // Nothing is scripted here, and a key in the live queue is not the recorded run's: it is never read.
  PlayedMachine played(recording);
  // Due at time 0, so a playback that looked at the live queue would return it from the first
  // poll, where the recording says none.
  played.platform.scheduleText(0ms, "z");
  EXPECT_EQ(program(played.machine), original);
  played.machine.host.finish();
  EXPECT_FALSE(played.playback.verdict());
}

TEST(RecordAndPlayBack, EachInputReachesTheFileAsItIsRead) {
  RecordedMachine recorded;
  recorded.platform.scheduleText(0ms, "k");
  EXPECT_EQ(recorded.out.text(), header()) << "the header and the display are written before the run starts";
  input::readKey(recorded.machine);
  // Nothing has called finish, so the line can only be here if the read itself flushed it. A run
  // that dies later still leaves its inputs behind.
  EXPECT_EQ(recorded.out.text(), header() + "key 107 0\n");
}

TEST(RecordAndPlayBack, AKeyWaitLastsAsRecordedAndWhatFallsDueAtItsEndIsDeliveredBeforeTheKeyIsRead) {
  const testing::ScratchFolder scratch;
  run::ScriptEvent dump;
  dump.kind = run::ScriptEvent::Kind::Vram;
  dump.path = (scratch / "at500.bin").string();
  headless::HeadlessOptions options;
  options.script = {dump};
  // The time is set on the copy inside the options, which is the one the platform gets. The local
  // dump is used afterwards only for its path.
  options.script[0].at = 500ms;
  PlayedMachine played(header() + "wait 500000000\nkey 13 0\n", std::move(options));
  // The first byte of video memory marks the moment: 0x1B during the wait, 0 after it. A dump
  // taken once the key had been handed over and the program had gone on would show the 0.
  played.machine.display.edit([](video::Frame& f) { f.vram[0] = 0x1B; });
  EXPECT_EQ(input::waitKeys(played.machine, 1), "\r");
  EXPECT_EQ(played.platform.clock(), 500ms);
  played.machine.display.edit([](video::Frame& f) { f.vram[0] = 0; });
  EXPECT_EQ(testing::fileBytes(dump.path).substr(0, 1), "\x1b") << "the dump shows the screen as it was when the key came";
}

TEST(RecordAndPlayBack, AnEndFromOutsideIsRecordedAtItsTimeAndThePlaybackEndsThereToo) {
  run::ScriptEvent close;
  close.kind = run::ScriptEvent::Kind::Close;
  close.at = 250ms;
  headless::HeadlessOptions options;
  options.script = {close};
  RecordedMachine recorded(std::move(options));
  machine::waitFor(recorded.machine, 100ms);
  // The wait would run from 100 ms to 1100 ms, so the close at 250 ms falls inside it. The cut is
  // recorded with the time on the run's clock, 250000000, not with the 150 ms spent in this wait.
  EXPECT_THROW(machine::waitFor(recorded.machine, 1s), Interruption);
  recorded.machine.host.finish();
  const std::string recording = recorded.out.text();
  EXPECT_EQ(recording, header() + "cut 250000000\n") << "no end line: the program did not end by itself";

  // No script is given here, so the close can come only from the recording's cut line.
  PlayedMachine played(recording);
  machine::waitFor(played.machine, 100ms);
  try {
    machine::waitFor(played.machine, 1s);
    ADD_FAILURE() << "the wait went on past the recorded end";
  } catch (const Interruption& cut) {
    EXPECT_EQ(cut.how, ExitStatus::Cut);
    EXPECT_EQ(cut.reason, "r.txt:3: the recorded run was cut short here");
  }
  EXPECT_EQ(played.platform.clock(), 250ms);
  EXPECT_THROW(input::readKey(played.machine), Interruption) << "a read after the end is ended again";
}

// A stop signal (or a closed window) ends a playback as it ends any run: a cut, with nothing said of the rest of
// the recording, which the run never reached.
TEST(RecordAndPlayBack, AStopSignalEndsAPlaybackAsACutWithoutAVerdictOnTheRestOfTheRecording) {
  // While the stop signals are blocked, the one sent below stays pending instead of killing the
  // test process, and the key wait can find it.
  const leaper::testing::BlockedStopSignals blocked;
  PlayedMachine played(header() + "wait 5000000000\nkey 13 0\nend\n");
  ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
  try {
    input::waitKeys(played.machine, 1);
    ADD_FAILURE() << "the key wait went on";
  } catch (const Interruption& cut) {
    EXPECT_EQ(cut.how, ExitStatus::Cut);
    EXPECT_EQ(cut.reason, "stopped by a signal");
  }
  EXPECT_THROW(input::readKey(played.machine), Interruption) << "a read after the end is ended again";
  played.playback.finish();
  // The message after << is evaluated only when the expectation fails, that is when there is a
  // verdict, so the empty optional is not dereferenced on success.
  EXPECT_FALSE(played.playback.verdict()) << played.playback.verdict()->message;
  EXPECT_EQ(played.platform.cutBy(), ExitStatus::Cut);
}

// What the program asks for in a case: one request of the program.
enum class Ask { Key, Wait, Stick, Clock };

// Calls the playback directly, without the machine's input functions, so that each case makes
// exactly one request and the message can be matched word for word.
void ask(PlayedMachine& p, Ask what) {
  switch (what) {
    case Ask::Key: p.playback.take(p.devices.keys); break;
    case Ask::Wait: p.playback.waitForKey(); break;
    case Ask::Stick: p.playback.sampleStick(); break;
    case Ask::Clock: p.playback.timeOfDay(); break;
  }
}

TEST(RecordAndPlayBack, APlaybackEndsTheRunWhereTheProgramAsksForWhatTheRecordingDoesNotHoldNext) {
  // Two kinds of end are told apart. A recording that stops without an end line gives Cut, as if
  // the run had been interrupted there; a request that contradicts a line, or a line that cannot
  // be read, gives BadInput.
  const struct {
    const char* name;
    std::string lines;
    Ask asked;
    ExitStatus how;
    std::string message;
  } cases[] = {
      {"another input", "key 107 0\n", Ask::Stick, ExitStatus::BadInput,
       "r.txt:3: the program asked for a joystick sample, but the recording holds a key read ('key 107 0')"},
      {"a key read where a key wait was recorded", "wait 0\n", Ask::Key, ExitStatus::BadInput,
       "r.txt:3: the program asked for a key read, but the recording holds a key wait ('wait 0')"},
      {"the recording ends", "", Ask::Clock, ExitStatus::Cut,
       "r.txt: the recording ends after line 2; the program asked for the time of day next"},
      {"a line that cannot be read", "key 13\n", Ask::Key, ExitStatus::BadInput,
       "r.txt:3: cannot read 'key 13': 'key' is written 'key CHARACTER SCAN' or 'key none'; the program asked "
       "for a key read"},
      {"a time later than a script may name", "wait 9223372036854775807\n", Ask::Wait, ExitStatus::BadInput,
       "r.txt:3: cannot read 'wait 9223372036854775807': the time 9223372036854775807 is later than "
       "1000000000000000000 nanoseconds (1000000000000 ms), the latest a recording may name; the program asked for "
       "a key wait"},
      {"the recorded program had ended", "end\n", Ask::Wait, ExitStatus::BadInput,
       "r.txt:3: the program asked for a key wait, but the recorded run ended here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Building the playback succeeds even for "key 13", which cannot be read. The fault is kept
    // with its line and reported only when the program gets there.
    PlayedMachine played(header() + c.lines);
    // The second round shows that the end is final: the same request gives the same message and
    // does not move on to a later line.
    for (int time = 0; time < 2; ++time) {
      try {
        ask(played, c.asked);
        ADD_FAILURE() << "the playback gave an input";
      } catch (const Interruption& end) {
        EXPECT_EQ(end.how, c.how);
        EXPECT_EQ(end.reason, c.message) << "asked again after the end, the playback ends the run again";
      }
    }
    ASSERT_TRUE(played.playback.verdict());
    EXPECT_EQ(played.playback.verdict()->how, c.how);
  }
}

TEST(RecordAndPlayBack, AProgramThatEndsWhileTheRecordingHoldsMoreInputsIsFound) {
  PlayedMachine longer(header() + "key none\nkey 13 0\n");
  longer.playback.take(longer.devices.keys);
  longer.playback.finish();
  ASSERT_TRUE(longer.playback.verdict());
  EXPECT_EQ(longer.playback.verdict()->how, ExitStatus::BadInput);
  EXPECT_EQ(longer.playback.verdict()->message,
            "r.txt:4: the program ended here, but the recording holds a key read ('key 13 0')");
  // The platform is finished as well, even though the playback has found a mismatch.
  EXPECT_TRUE(longer.platform.ended());

  // The recording's last line may lack its line end.
  for (const std::string rest : {"end\n", "", "cut 5\n", "end", "cut 5"}) {
    SCOPED_TRACE(rest);
    PlayedMachine matching(header() + rest);
    matching.playback.finish();
    EXPECT_FALSE(matching.playback.verdict());
  }
}

// The recorded run's end (by itself, or cut from outside) is its last line: anything after it is a mismatch.
TEST(RecordAndPlayBack, LinesAfterTheRecordedEndAreRefused) {
  const struct {
    std::string rest;
    bool cutFirst;
    std::string message;
  } cases[] = {
      {"end\nkey 13 0\n", false, "r.txt:4: the recorded run has ended, but the recording goes on ('key 13 0')"},
      {"end\nend\n", false, "r.txt:4: the recorded run has ended, but the recording goes on ('end')"},
      {"cut 5\nkey none\n", true, "r.txt:4: the recorded run has ended, but the recording goes on ('key none')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rest);
    PlayedMachine played(header() + c.rest);
    if (c.cutFirst) {
      // Waiting until 10 ms passes the cut at 5 ns, so the cut line is used up and the line after
      // it is what finish finds.
      EXPECT_THROW(played.playback.waitUntil(10ms), Interruption);
    }
    played.playback.finish();
    ASSERT_TRUE(played.playback.verdict());
    EXPECT_EQ(played.playback.verdict()->how, ExitStatus::BadInput);
    EXPECT_EQ(played.playback.verdict()->message, c.message);
  }
}

class RecordedFiles : public leaper::testing::ScratchDirectory {};

// A table loaded, changed and saved: what the program read.
std::string scoreProgram(machine::Machine& m) {
  // Loaded stays as it was read, because the save takes both the changed table and the one it was
  // changed from.
  scores::HighScoreTable table, loaded;
  scores::loadHighScores(m, loaded);
  table = loaded;
  scores::enterHighScore(table, {700, "NEW"});
  scores::saveHighScores(m, table, loaded);
  std::string seen;
  // Lists the loaded table, not the changed one, so the result depends only on the bytes read and
  // the new entry is not in it.
  for (const auto& e : loaded) seen += std::to_string(static_cast<int>(e.score)) + e.name + ";";
  return seen;
}

// The file calls are inputs like the keys: a playback reads the recorded bytes, never the folder, and keeps what
// the run saved in memory.
TEST_F(RecordedFiles, APlaybackReadsTheRecordedFileAndLeavesTheFolderAlone) {
  putFileBytes("leaper.SCO", leaper::testing::scoreFixture("table.SCO"));
  RecordedMachine recorded;
  const std::string seen = scoreProgram(recorded.machine);
  recorded.recorder.finish();
  // Kept now, because the file is removed before the playback and these bytes are what the
  // playback's own save is compared with.
  const std::string saved = fileBytes("leaper.SCO");
  const std::string recording = recorded.out.text();
  for (const char* line : {"\nfile open ok\n", "\nfile open-read ok\n", "\nfile read ok 2031323030200d0a",
                           "\nfile lock ok\n", "\nfile create ok\n", "\nfile rename ok\n"})
    EXPECT_NE(recording.find(line), std::string::npos) << line;

  // With the file gone, a playback that looked in the folder would read a different table, and one
  // that wrote there would show up in the final listing.
  std::filesystem::remove("leaper.SCO");
  PlayedMachine played(recording);
  EXPECT_EQ(scoreProgram(played.machine), seen);
  played.playback.finish();
  EXPECT_FALSE(played.playback.verdict()) << played.playback.verdict()->message;
  EXPECT_EQ(played.playback.savedFile("leaper.SCO"), saved);
  EXPECT_EQ(leaper::testing::directoryNames(), std::vector<std::string>{}) << "nothing was made in the folder";
}

// A run stopped while its save waits for another program's lock is recorded as cut there, and its playback ends
// there too, as a cut, without waiting for anything.
TEST_F(RecordedFiles, ARunStoppedWhileItsSaveWaitsForALockIsCutThereInItsPlayback) {
  const std::string table = leaper::testing::scoreFixture("table.SCO");
  putFileBytes("leaper.SCO", table);
  std::string recording;
  {
    // The inner block ends the recorded machine and the signal blocking before the playback
    // starts.
    const leaper::testing::BlockedStopSignals blocked;
    RecordedMachine recorded;
    // A flock lock belongs to the open file, not to the process, so this separate open holds off
    // the program's own lock just as another program would.
    const int held = ::open("leaper.SCO", O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ::kill(::getpid(), SIGHUP);
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(scoreProgram(recorded.machine), Interruption);
    ::testing::internal::GetCapturedStderr();
    ::close(held);
    leaper::files::closeAllFiles(recorded.machine);
    recorded.recorder.finish();
    recording = recorded.out.text();
  }
  // The lock that was never obtained leaves no outcome line. The cut is at 0 because waiting for
  // another program's lock does not advance the virtual clock.
  EXPECT_TRUE(recording.ends_with("file close ok\ncut 0\n")) << recording;
  EXPECT_EQ(fileBytes("leaper.SCO"), table);

  PlayedMachine played(recording);
  try {
    scoreProgram(played.machine);
    ADD_FAILURE() << "saved";
  } catch (const Interruption& cut) {
    EXPECT_EQ(cut.how, ExitStatus::Cut);
    // Only part of the reason is compared, since its line number depends on how many file calls
    // the load made.
    EXPECT_NE(cut.reason.find("the recorded run was cut short here"), std::string::npos) << cut.reason;
  }
  played.playback.finish();
  // No verdict and a Cut verdict both pass; only a mismatch fails.
  EXPECT_FALSE(played.playback.verdict() && played.playback.verdict()->how == ExitStatus::BadInput)
      << played.playback.verdict()->message;
  EXPECT_EQ(played.playback.savedFile("leaper.SCO"), std::nullopt);
}

TEST_F(RecordedFiles, AFileCallTheRecordingDoesNotHoldNextEndsThePlayback) {
  PlayedMachine played(header() + "file open ok\nfile close ok\nfile lock ok\n");
  try {
    scores::HighScoreTable table;
    scores::loadHighScores(played.machine, table);
    ADD_FAILURE() << "loaded";
  } catch (const Interruption& end) {
    EXPECT_EQ(end.how, ExitStatus::BadInput);
    EXPECT_EQ(end.reason, "r.txt:5: the program asked for a file call (open-read), but the recording holds a file call "
                          "(lock) ('file lock ok')");
  }
  // Closing must still work after the playback has ended the run: an exception from here would
  // fail the test.
  leaper::files::closeAllFiles(played.machine);
}

TEST(RecordAndPlayBack, ThePlaybackSaysWhichDisplayTheRecordedRunFound) {
  PlayedMachine played(headerLine(kVersion) + "\ndisplay mono-only\n");
  EXPECT_EQ(played.machine.colourStatusPort, machine::kNoColourAdapter);
  EXPECT_EQ(played.machine.equipmentByte, machine::kEquipmentMonochrome);
}

TEST(RecordAndPlayBack, APlaybackScriptMayOnlyAddDumps) {
  EXPECT_NO_THROW(checkPlaybackScript(parseScriptText("10 vram a.bin\n20 png b.png\n30 text c.txt\n")));
  for (const char* script : {"0 vram a.bin\n5 Enter\n", "0 vram a.bin\n5 \"k\"\n", "0 vram a.bin\n5 stick 1 2\n",
                             "0 vram a.bin\n5 close\n"}) {
    SCOPED_TRACE(script);
    try {
      checkPlaybackScript(parseScriptText(script));
      ADD_FAILURE() << "taken";
    } catch (const run::ScriptError& e) {
      EXPECT_EQ(e.line(), 2);
      EXPECT_NE(std::string(e.what()).find("holds only dumps"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace leaper::platform::record
