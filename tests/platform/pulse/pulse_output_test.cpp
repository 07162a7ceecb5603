// The window's sound through a sound server of the test's own (a null sink, whose monitor the test records):
// tones are heard at their pitch, tones the game starts while the stream plays are heard as far apart as the game
// played them (the stream written ahead takes them in place of the silence it held), and the stream closes in
// silence and opens again for the next tone. Skipped where no sound server program is installed.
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
#include <mutex>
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

// A sound server with nothing but a null sink, on a socket in a scratch folder; stopped with the value.
class PrivateServer {
 public:
  PrivateServer() {
    const std::string runtime = "XDG_RUNTIME_DIR=" + folder_.path().string();
    const std::string home = "HOME=" + folder_.path().string();
    socket_ = (folder_.path() / "native").string();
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
  ~PrivateServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  bool running() const { return pid_ > 0 && std::filesystem::exists(socket_); }
  std::string address() const { return "unix:" + socket_; }

 private:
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

TEST(SoundServerOutput, TonesHeardAtTheirPitchAndTonesStartedWhilePlayingAsFarApartAsPlayed) {
  if (!serverInstalled()) GTEST_SKIP() << "no sound server program installed";
  PrivateServer server;
  ASSERT_TRUE(server.running()) << "the sound server did not start";
  const auto start = Clock::now();
  const auto clock = [start] { return std::chrono::duration_cast<Nanos>(Clock::now() - start); };
  Recorder recorder(server.address());
  ASSERT_TRUE(recorder.recording());
  // A null sink renders two seconds ahead while nothing asks it for less; only once that is played does the
  // recorder's short latency hold.
  std::this_thread::sleep_for(2200ms);

  leaper::sound::ToneTimeline tones;
  auto output = PulseOutput::connect(tones, 100, clock, server.address());
  ASSERT_NE(output, nullptr);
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

TEST(SoundServerOutput, NoServerToReachIsNoOutput) {
  leaper::sound::ToneTimeline tones;
  const testing::ScratchFolder folder{"leaper-sound-"};
  const auto clock = [] { return Nanos{0}; };
  EXPECT_EQ(PulseOutput::connect(tones, 100, clock, "unix:" + (folder.path() / "none").string()), nullptr);
}

}  // namespace
}  // namespace leaper::platform::pulse
