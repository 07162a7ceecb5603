// The window's sound through a sound server of the test's own (a null sink, whose monitor the test records):
// tones are heard at their pitch, tones the game starts while the stream plays are heard as far apart as the game
// played them (the stream written ahead takes them in place of the silence it held), and the stream closes in
// silence and opens again for the next tone. A server that is stopped costs the caller nothing and is heard once it
// answers, and one that is killed and started again is heard again. Skipped where no sound server program is
// installed.
#include "platform/pulse/pulse_output.hpp"

#include <gtest/gtest.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "machine/sound/tone_timeline.hpp"
#include "support/scratch_directory.hpp"

extern char** environ;

namespace leaper::platform::pulse {
namespace {

using Clock = std::chrono::steady_clock;
using Nanos = std::chrono::nanoseconds;
using namespace std::chrono_literals;

constexpr int kRate = 44100;

// A sound server with nothing but a null sink, on a socket in a scratch folder; it can be stopped (SIGSTOP) and
// let go on, or killed and started again on the same socket, and is ended with the value.
class PrivateServer {
 public:
  PrivateServer() : socket_((folder_.path() / "native").string()) { start(); }
  ~PrivateServer() { end(SIGTERM); }
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  bool running() const { return pid_ > 0 && std::filesystem::exists(socket_); }
  std::string address() const { return "unix:" + socket_; }

  // The server takes connections still (its socket is there) but does nothing with them until it goes on.
  void stop() const { ::kill(pid_, SIGSTOP); }
  void goOn() const { ::kill(pid_, SIGCONT); }
  // Killed as a crash would end it (its socket left behind, as then), and a new one started in its place.
  void kill() { end(SIGKILL); }
  void start() {
    std::filesystem::remove(socket_);
    const std::string runtime = "XDG_RUNTIME_DIR=" + folder_.path().string();
    const std::string home = "HOME=" + folder_.path().string();
    const std::string protocol = "--load=module-native-protocol-unix socket=" + socket_;
    const std::string sink = "--load=module-null-sink sink_name=test rate=" + std::to_string(kRate) + " channels=2";
    std::vector<std::string> args = {"pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1",
                                     "--use-pid-file=no", "--log-target=file:" + (folder_.path() / "log").string(),
                                     protocol, sink};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {runtime, home, "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawnp(&pid_, "pulseaudio", nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    for (int i = 0; i < 100 && pid_ > 0 && !std::filesystem::exists(socket_); ++i) std::this_thread::sleep_for(50ms);
  }

 private:
  // A stopped server takes the signal once it goes on.
  void end(int signal) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    ::kill(pid_, SIGCONT);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  testing::ScratchFolder folder_{"leaper-sound-"};
  std::string socket_;
  pid_t pid_ = -1;
};

bool serverInstalled() {
  for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"})
    if (std::filesystem::exists(std::filesystem::path(dir) / "pulseaudio")) return true;
  return false;
}

// The sink's monitor, recorded on a thread of its own.
class Recorder {
 public:
  explicit Recorder(const std::string& server) {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, kRate, 1};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(5000, &spec));
    int error = 0;
    simple_ = pa_simple_new(server.c_str(), "leaper-test", PA_STREAM_RECORD, "test.monitor", "monitor", &spec,
                            nullptr, &attr, &error);
    if (simple_ == nullptr) return;
    thread_ = std::thread([this] {
      std::vector<float> block(kRate / 200);
      while (!stop_.load()) {
        int failure = 0;
        if (pa_simple_read(simple_, block.data(), block.size() * sizeof(float), &failure) < 0) break;
        std::lock_guard lock(mutex_);
        samples_.insert(samples_.end(), block.begin(), block.end());
      }
    });
  }
  ~Recorder() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    if (simple_ != nullptr) pa_simple_free(simple_);
  }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  bool recording() const { return simple_ != nullptr; }
  std::vector<float> samples() {
    std::lock_guard lock(mutex_);
    return samples_;
  }

 private:
  pa_simple* simple_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<float> samples_;
};

// A stretch of sound in a recording: where it starts (in samples), how long it lasts, its frequency.
struct Heard {
  std::size_t start;
  std::size_t length;
  double hertz;
};

std::vector<Heard> soundsIn(const std::vector<float>& samples) {
  std::vector<Heard> heard;
  std::size_t i = 0;
  while (i < samples.size()) {
    while (i < samples.size() && std::abs(samples[i]) < 0.05F) ++i;
    if (i >= samples.size()) break;
    const std::size_t start = i;
    std::size_t last = i;
    // The square wave's edges: where it passes from one side to the other (its start from silence is none).
    int side = 0;
    int edges = 0;
    std::size_t firstEdge = 0;
    std::size_t lastEdge = 0;
    // A sound ends after 5 ms of silence.
    for (; i < samples.size() && i - last < kRate / 200; ++i) {
      if (std::abs(samples[i]) >= 0.05F) last = i;
      const int now = samples[i] > 0.2F ? 1 : samples[i] < -0.2F ? -1 : 0;
      if (now == 0 || now == side) continue;
      if (side != 0) {
        if (edges == 0) firstEdge = i;
        lastEdge = i;
        ++edges;
      }
      side = now;
    }
    const double hertz =
        edges > 1 ? (edges - 1) / 2.0 * kRate / static_cast<double>(lastEdge - firstEdge) : 0.0;
    heard.push_back(Heard{start, last + 1 - start, hertz});
  }
  return heard;
}

// Each case has a sound server of its own, and the platform's clock; skipped where no server program is installed.
class SoundServerOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!serverInstalled()) GTEST_SKIP() << "no sound server program installed";
    server_.emplace();
    ASSERT_TRUE(server_->running()) << "the sound server did not start";
  }
  PrivateServer& server() { return *server_; }

  // The clock has run a while, so that an empty timeline (its last tone ending at 0) is no tone just played.
  const std::function<Nanos()> clock = [start = Clock::now() - 1s] {
    return std::chrono::duration_cast<Nanos>(Clock::now() - start);
  };

 private:
  std::optional<PrivateServer> server_;
};

TEST_F(SoundServerOutput, TonesHeardAtTheirPitchAndTonesStartedWhilePlayingAsFarApartAsPlayed) {
  Recorder recorder(server().address());
  ASSERT_TRUE(recorder.recording());
  leaper::sound::ToneTimeline tones;
  auto output = PulseOutput::connect(tones, 100, clock, server().address());
  ASSERT_NE(output, nullptr);
  // A null sink renders two seconds ahead while nothing asks it for less; only once that is played does the
  // recorder's short latency hold. (The output connects meanwhile: it is returned before the server answers.)
  std::this_thread::sleep_for(2200ms);
  // As the game does: a tone at its moment, and a word to the output before its next wait.
  const auto play = [&](Nanos length, int frequency) {
    const Nanos now = clock();
    tones.add({now, now + length, frequency});
    output->noticeTimeline();
    return now;
  };
  // The first tone opens the stream; the next two are written into it while it plays the silence after the one
  // before; the last opens it again after a silence long enough for it to close.
  play(200ms, 1000);
  std::this_thread::sleep_for(300ms);
  const Nanos second = play(100ms, 500);
  std::this_thread::sleep_for(250ms);
  const Nanos third = play(80ms, 1500);
  std::this_thread::sleep_for(1200ms);
  play(150ms, 2000);
  std::this_thread::sleep_for(500ms);
  const std::string report = output->stopAndDescribe();

  const std::vector<float> samples = recorder.samples();
  const std::vector<Heard> heard = soundsIn(samples);
  std::string found = std::to_string(samples.size()) + " samples;";
  for (const auto& h : heard)
    found += " " + std::to_string(h.start * 1000 / kRate) + " ms +" + std::to_string(h.length * 1000 / kRate) + " ms " +
             std::to_string(static_cast<int>(h.hertz)) + " Hz;";
  ASSERT_EQ(heard.size(), 4U) << found << "\n" << report;
  const double lengths[] = {200.0, 100.0, 80.0, 150.0};
  const double pitches[] = {leaper::sound::timerFrequency(1000), leaper::sound::timerFrequency(500), leaper::sound::timerFrequency(1500),
                            leaper::sound::timerFrequency(2000)};
  // A tone may lose some of its start: on this sink a stream it mixes in now and then loses its first
  // milliseconds, and on a busy machine a tone's frames may come after the sink has played their place.
  for (std::size_t i = 0; i < heard.size(); ++i) {
    const double length = static_cast<double>(heard[i].length) * 1000.0 / kRate;
    EXPECT_LE(length, lengths[i] + 0.5) << "tone " << i << ": " << found << "\n" << report;
    EXPECT_GE(length, lengths[i] - 10.0) << "tone " << i << ": " << found << "\n" << report;
    EXPECT_NEAR(heard[i].hertz, pitches[i], pitches[i] * 0.005) << "tone " << i;
  }
  // The two tones written into the playing stream end as far apart as the game played them (their ends, since a
  // start may be lost), give or take a jump of the stream's place in the silence between.
  const double apart = static_cast<double>(heard[2].start + heard[2].length - heard[1].start - heard[1].length) * 1e3 /
                       kRate;
  const double played = std::chrono::duration<double, std::milli>(third + 80ms - second - 100ms).count();
  EXPECT_NEAR(apart, played, 3.0) << found << "\n" << report;
  EXPECT_NE(report.find("opened 2 times"), std::string::npos) << report;
}

// What the output tells the terminal while a test runs.
class TerminalLines {
 public:
  TerminalLines() { ::testing::internal::CaptureStderr(); }
  ~TerminalLines() {
    if (!taken_) ::testing::internal::GetCapturedStderr();
  }
  TerminalLines(const TerminalLines&) = delete;
  TerminalLines& operator=(const TerminalLines&) = delete;

  std::string take() {
    taken_ = true;
    return ::testing::internal::GetCapturedStderr();
  }

 private:
  bool taken_ = false;
};

std::size_t timesIn(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// Plays a tone of 100 ms every 300 ms, as the game would, until the sink's recording holds one at its pitch or
// `within` has passed; whether it was heard.
bool heardWithin(PulseOutput& output, leaper::sound::ToneTimeline& tones, const std::function<Nanos()>& clock,
                 Recorder& recorder, Nanos within) {
  const double pitch = leaper::sound::timerFrequency(1000);
  const Nanos until = clock() + within;
  while (clock() < until) {
    const Nanos now = clock();
    tones.add({now, now + 100ms, 1000});
    output.noticeTimeline();
    std::this_thread::sleep_for(300ms);
    for (const Heard& h : soundsIn(recorder.samples()))
      if (h.length > kRate / 20 && std::abs(h.hertz - pitch) < pitch * 0.005) return true;
  }
  return false;
}

// A blocking connection to a stopped server would end only with the library's own timeout (half a minute) or
// ours; none is waited for.
constexpr Nanos kFarShorterThanAnyConnection = 1500ms;

TEST_F(SoundServerOutput, AStoppedServerCostsTheCallerNothingAndIsHeardOnceItGoesOn) {
  Recorder recorder(server().address());
  ASSERT_TRUE(recorder.recording());
  TerminalLines terminal;
  server().stop();
  leaper::sound::ToneTimeline tones;
  const Nanos asked = clock();
  auto output = PulseOutput::connect(tones, 100, clock, server().address());
  EXPECT_LT(clock() - asked, kFarShorterThanAnyConnection);
  bool heard = false;
  if (output != nullptr) {
    // The game plays on meanwhile: its tones go nowhere, and its word to the output costs it nothing.
    const Nanos now = clock();
    tones.add({now, now + 100ms, 1000});
    const Nanos told = clock();
    output->noticeTimeline();
    EXPECT_LT(clock() - told, kFarShorterThanAnyConnection);
    // Long enough for the terminal to be told that the server does not answer.
    std::this_thread::sleep_for(3s);
    server().goOn();
    heard = heardWithin(*output, tones, clock, recorder, 10s);
    output->stopAndDescribe();
  } else {
    server().goOn();
  }
  const std::string told = terminal.take();
  ASSERT_NE(output, nullptr) << "a server that does not answer was given up: " << told;
  EXPECT_TRUE(heard) << told;
  EXPECT_EQ(timesIn(told, "the sound server does not answer; playing silently until it does"), 1U) << told;
  EXPECT_EQ(timesIn(told, "the sound server answers; playing the sound"), 1U) << told;
}

TEST_F(SoundServerOutput, AnOutputWaitingForAStoppedServerStopsAtOnce) {
  server().stop();
  leaper::sound::ToneTimeline tones;
  auto output = PulseOutput::connect(tones, 100, clock, server().address());
  ASSERT_NE(output, nullptr);
  std::this_thread::sleep_for(200ms);
  const Nanos asked = clock();
  EXPECT_EQ(output->stopAndDescribe(), "sound: the sound server never answered");
  EXPECT_LT(clock() - asked, kFarShorterThanAnyConnection);
  output.reset();
  server().goOn();
}

TEST_F(SoundServerOutput, SoundComesBackWhenTheServerComesBack) {
  leaper::sound::ToneTimeline tones;
  TerminalLines terminal;
  auto output = PulseOutput::connect(tones, 100, clock, server().address());
  bool heardBefore = false;
  bool heardAfter = false;
  if (output != nullptr) {
    {
      Recorder first(server().address());
      heardBefore = first.recording() && heardWithin(*output, tones, clock, first, 10s);
      server().kill();
    }
    // Gone for a few tries of the output; the game's tones meanwhile go nowhere.
    const Nanos now = clock();
    tones.add({now, now + 100ms, 1000});
    output->noticeTimeline();
    std::this_thread::sleep_for(2500ms);
    server().start();
    Recorder second(server().address());
    heardAfter = second.recording() && heardWithin(*output, tones, clock, second, 15s);
    output->stopAndDescribe();
  }
  const std::string told = terminal.take();
  ASSERT_NE(output, nullptr);
  ASSERT_TRUE(heardBefore) << told;
  EXPECT_TRUE(heardAfter) << told;
  EXPECT_EQ(timesIn(told, "the sound server went away"), 1U) << told;
  EXPECT_EQ(timesIn(told, "the sound server is back; playing the sound"), 1U) << told;
}

TEST(SoundServerOutputWithoutServer, NoServerToReachIsNoOutput) {
  leaper::sound::ToneTimeline tones;
  const testing::ScratchFolder folder{"leaper-sound-"};
  const auto clock = [] { return Nanos{0}; };
  EXPECT_EQ(PulseOutput::connect(tones, 100, clock, "unix:" + (folder.path() / "none").string()), nullptr);
}

}  // namespace
}  // namespace leaper::platform::pulse
