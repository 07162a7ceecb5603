// A machine's snapshot: restoring it puts every service back, so that what the machine does next is what it did
// after the save. Each row below reads what one part of the machine shows, and moves that part; the rows are
// played on from the save, the machine is restored, and they are played again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "machine/clock_random.hpp"
#include "machine/devices.hpp"
#include "machine/files/file_items.hpp"
#include "machine/files/files.hpp"
#include "machine/host.hpp"
#include "machine/input/joystick.hpp"
#include "machine/machine.hpp"
#include "machine/sound/music_string.hpp"
#include "machine/sound/sound.hpp"
#include "machine/video/graphics.hpp"
#include "machine/video/text_output.hpp"
#include "platform/files/memory_file_system.hpp"

namespace leaper::machine {
namespace {

using namespace std::chrono_literals;

// A host whose clock the test sets back along with the machine: a wait moves it to its end at once, and the
// joystick stands where the test puts it.
class RewindableHost final : public Host {
 public:
  Nanos now() override { return clock; }
  void waitUntil(Nanos deadline) override { clock = std::max(clock, deadline); }
  void waitForKey() override {}
  void poll() override {}
  TimeOfDay timeOfDay() override { return TimeOfDay::afterMidnight(clock / 10ms); }
  StickSample sampleStick() override { return stick; }
  StartupDisplay startupDisplay() override { return StartupDisplay::Colour; }
  void finish() override {}

  Nanos clock{0};
  StickSample stick{};
};

struct Rig {
  Devices devices;
  RewindableHost host;
  platform::files::MemoryFileSystem files;
  Machine m{host, devices, files};
};

// A short fingerprint of bytes, so that a screen that differs fails with a line rather than 18 KB.
template <class Bytes>
std::string digest(const Bytes& bytes) {
  std::uint64_t h = 1469598103934665603ULL;
  for (const auto b : bytes) h = (h ^ static_cast<std::uint8_t>(b)) * 1099511628211ULL;
  return std::to_string(h);
}

std::string describeFiles(const platform::files::MemoryFileSystem& fs) {
  std::string out;
  for (const auto& [path, bytes] : fs.files()) out += path + " " + std::to_string(bytes.size()) + " " + digest(bytes) + "; ";
  return out;
}

// One part of the machine: what it shows, read through the services where they show it, and a change to it.
struct Row {
  const char* part;
  std::function<std::string(Rig&)> show;
  std::function<void(Rig&, int)> move;  // the int differs from one move to the next
};

const std::vector<Row>& rows() {
  static const std::vector<Row> kRows{
      {"screen",
       [](Rig& r) {
         const video::Frame& f = r.m.display.state();
         return std::to_string(static_cast<int>(f.mode)) + " " + digest(f.vram) + " " + digest(f.chars) + " " +
                std::to_string(f.textWidth) + " " + std::to_string(f.cursorRow) + "," +
                std::to_string(f.cursorColumn) + " " + std::to_string(f.cursorVisible);
       },
       [](Rig& r, int k) { video::fillBox(r.m, 10 * k, 20, 10 * k + 30, 60, 1 + k % 3); }},
      {"key queue",
       [](Rig& r) {
         // F1 delivers its text; then everything waiting is read.
         r.devices.keys.press(input::Key::F1);
         std::string read;
         while (const auto key = r.devices.keys.take()) read += static_cast<char>(key->character);
         return read;
       },
       [](Rig& r, int k) {
         r.devices.keys.type(static_cast<std::uint8_t>('a' + k));
         video::setFunctionKey(r.m, 1, "RUN" + std::to_string(k));
       }},
      {"tone timeline",
       [](Rig& r) {
         // The tones the rule still sees, how they sound from here on (past the smoothing of an edge before now,
         // which draws on history), and where the next tone starts.
         std::string out;
         for (const auto& e : r.m.sound.timeline.entriesEndingAfter(r.host.clock))
           out += std::to_string(e.start.count()) + "-" + std::to_string(e.end.count()) + "@" +
                  std::to_string(e.frequency) + " ";
         constexpr int kRate = 48000;
         std::array<float, 256> samples{};
         r.m.sound.timeline.render(r.host.clock + sound::synthesisReach(kRate), kRate, samples);
         out += digest(std::span(reinterpret_cast<const std::uint8_t*>(samples.data()), sizeof samples));
         sound::playTone(r.m, 1000, 1);
         return out + " next " + std::to_string(r.m.sound.timeline.entries().back().start.count());
       },
       [](Rig& r, int k) {
         sound::playTone(r.m, 300 + 100 * k, 3);
         sound::playTone(r.m, 500 + 100 * k, 5);
       }},
      {"graphics state",
       [](Rig& r) {
         const video::GraphicsState& g = r.m.graphics;
         return std::to_string(g.pointX) + "," + std::to_string(g.pointY) + " colour " + std::to_string(g.drawColour);
       },
       [](Rig& r, int k) { video::plotPoint(r.m, 100 + k, 50 + k, 1 + k % 3); }},
      {"text state",
       [](Rig& r) {
         const video::TextState& t = r.m.text;
         return std::to_string(t.row) + "," + std::to_string(t.column) + " cursor " + std::to_string(t.cursorVisible) +
                " " + std::to_string(t.cursorStart) + "-" + std::to_string(t.cursorStop) + " key line " +
                std::to_string(t.keyLineVisible);
       },
       [](Rig& r, int k) {
         video::locate(r.m, 3 + k, 5 + k, k % 2, 1 + k, 2 + k);
         video::setKeyLine(r.m, k % 2 == 0);
       }},
      {"stick",
       [](Rig& r) {
         // Axes 1-3 read the stored sample without taking a new one.
         return std::to_string(input::readStick(r.m, 1)) + " " + std::to_string(input::readStick(r.m, 2)) + " " +
                std::to_string(input::readStick(r.m, 3));
       },
       [](Rig& r, int k) {
         r.host.stick = {10 + k, 20 + k, 30 + k, 40 + k};
         input::readStick(r.m, 0);
       }},
      {"random",
       [](Rig& r) {
         std::string out;
         for (int n = 0; n < 3; ++n) out += std::to_string(randomNumber(r.m)) + " ";
         return out;
       },
       [](Rig& r, int k) { seedRandom(r.m, 1000 + k); }},
      {"music state",
       [](Rig& r) {
         const sound::MusicState& s = r.m.sound.music;
         return std::to_string(s.tempo) + " " + std::to_string(s.octave) + " " + std::to_string(s.noteLength) + " " +
                std::to_string(s.articulation) + " " + std::to_string(s.background);
       },
       [](Rig& r, int k) {
         sound::playMusic(r.m, "T" + std::to_string(150 + k) + "O" + std::to_string(1 + k) + "L" +
                                   std::to_string(8 * (k + 1)) + (k % 2 == 0 ? "MSMB" : "MLMF"));
       }},
      {"files",
       [](Rig& r) {
         // The file left open is finished, as the end of a run finishes it.
         files::closeAllFiles(r.m);
         return describeFiles(r.files);
       },
       [](Rig& r, int k) {
         files::openFile(r.m, 1, "F" + std::to_string(k) + ".DAT", files::FileMode::Output);
         files::writeTextLine(r.m, 1, "line " + std::to_string(k));
       }},
      {"equipment byte", [](Rig& r) { return std::to_string(r.m.equipmentByte); },
       [](Rig& r, int k) { r.m.equipmentByte = static_cast<std::uint8_t>(0x10 + k); }},
  };
  return kRows;
}

// What every part shows, then a move of every part (a move may touch other parts too: a box moves the point).
std::vector<std::string> playOn(Rig& r, int k) {
  std::vector<std::string> shown;
  for (const Row& row : rows()) shown.push_back(row.show(r));
  for (const Row& row : rows()) row.move(r, k);
  return shown;
}

// A machine with every part moved off its start, saved, and played on from the save.
class MachineSnapshot : public ::testing::Test {
 protected:
  void SetUp() override {
    video::setScreenMode(r.m, video::ScreenMode::Graphics);
    for (const Row& row : rows()) row.move(r, 1);
    at = r.host.clock;
    saved = r.m.save(at);
    savedFiles = r.files.snapshot();
    first = playOn(r, 2);
  }

  // Puts the save back into a rig: its clock, its files and its machine.
  void restoreInto(Rig& rig) const {
    rig.host.clock = at;
    rig.files.restore(savedFiles);
    rig.m.restore(saved);
  }

  Rig r;
  Nanos at{0};
  Machine::Snapshot saved{};
  platform::files::MemoryFileSystem::State savedFiles;
  std::vector<std::string> first;  // what each part showed after the save
};

TEST_F(MachineSnapshot, RestoringContinuesEveryPartAsAfterTheSave) {
  // Each part shows something else now: the restore is what brings it back.
  const std::vector<std::string> moved = playOn(r, 3);
  for (std::size_t i = 0; i < rows().size(); ++i) EXPECT_NE(moved[i], first[i]) << "the play-on moves " << rows()[i].part;

  restoreInto(r);
  EXPECT_TRUE(r.m.save(at) == saved) << "a saved part differs after the restore";
  const std::vector<std::string> again = playOn(r, 2);
  for (std::size_t i = 0; i < rows().size(); ++i) EXPECT_EQ(again[i], first[i]) << rows()[i].part;
}

// A snapshot is a value: restored into another machine, that machine goes on as the first did.
TEST_F(MachineSnapshot, RestoredIntoAnotherMachineContinuesTheSame) {
  Rig other;
  restoreInto(other);
  const std::vector<std::string> there = playOn(other, 2);
  for (std::size_t i = 0; i < rows().size(); ++i) EXPECT_EQ(there[i], first[i]) << rows()[i].part;
}

// The display's change counter never goes back, so a reader that skips a screen it has shown shows the restore.
TEST_F(MachineSnapshot, RestoringTheScreenMovesItsChangeCounterOn) {
  video::setScreenMode(r.m, video::ScreenMode::Text);
  const std::uint64_t before = r.m.display.version();
  restoreInto(r);
  EXPECT_GT(r.m.display.version(), before);
  EXPECT_EQ(r.m.display.state().version, r.m.display.version());
  EXPECT_EQ(r.m.display.state().mode, video::ScreenMode::Graphics);
}

}  // namespace
}  // namespace leaper::machine
