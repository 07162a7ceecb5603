// The sound server's client: a thread of its own running the library's main loop.
#include "platform/pulse/pulse_output.hpp"

#include <pthread.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "platform/sound/ahead_stream.hpp"
#include "platform/sound/frame_time.hpp"
#include "platform/sound/sound_rules.hpp"
#include "machine/sound/tone_timeline.hpp"

namespace leaper::platform::pulse {
namespace {

using namespace std::chrono_literals;
using Nanos = std::chrono::nanoseconds;

// How long a new stream takes before its first frame is heard, as the start expects it; and the silence it starts
// with at least, before the tone that opened it (a sink that mixes a new stream in by going back over what it has
// not played may lose its first milliseconds).
constexpr Nanos kStartDelay = 2ms;
constexpr Nanos kStartLead = 3ms;
// How far ahead of what is heard the server reads and renders, keeping what it has read: the stream writes its
// changes only past that.
constexpr Nanos kServerHolds = sound::kSoundServerTimes.serverReads;
// The server asks for more each time this much has been played: seldom, since the stream is refilled by its own
// clock and the game's changes, not by the server's asking. (The server holds tlength - 2 minreq itself.)
constexpr Nanos kServerAsks = 1000ms;
// How long the window waits to learn whether anything at all is at the server's address: a local socket takes the
// connection or refuses it at once, whether the server behind it answers or not; only a server that must be started
// first, or one across the network, takes longer, and is then taken as there (the sound comes when it answers).
constexpr auto kFindWait = 250ms;
// A connection not ready this long after it was asked for is said not to answer (once); it is not given up for
// that (the library gives it up after a timeout of its own, and another is made).
constexpr Nanos kAnswerWait = 2s;
// A connection that failed or was lost is made again this long after, for as long as the run lasts.
constexpr Nanos kRetryEvery = 1s;
// A server that refuses this many streams in a row, none of them ever playing, is given up.
constexpr int kRefusalsAtMost = 3;

std::uint32_t bytesFor(Nanos span, const pa_sample_spec& spec) {
  return static_cast<std::uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(span.count() / 1000), &spec));
}

}  // namespace

struct PulseOutput::Impl {
  Impl(const leaper::sound::ToneTimeline& t, int volume, std::function<Nanos()> c)
      : tones(t), gain(sound::loudnessGain(volume)), clock(std::move(c)), loop(pa_mainloop_new()) {}

  ~Impl() {
    stop();
    pa_mainloop_free(loop);
  }

  // Ends the output's thread (the stream and the connection close as it ends).
  void stop() {
    if (!thread.joinable()) return;
    quit.store(true);
    pa_mainloop_wakeup(loop);
    thread.join();
  }

  // ---- the output's thread
  void run() {
    pthread_setname_np(pthread_self(), "leaper-sound");
    // The first connection may start a server where the user's settings say so; the later ones wait for one.
    attempt(PA_CONTEXT_NOFLAGS);
    while (!quit.load()) {
      const int timeout = soonerTimeout(timeoutMicros(), connectionTimeoutMicros());
      if (pa_mainloop_prepare(loop, timeout) < 0 || pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0)
        break;
      tendConnection();
      if (connected) service();
    }
    closeStream();
    dropContext();
  }

  // A new connection to the server; its progress comes to contextChanged.
  void attempt(pa_context_flags_t flags) {
    attemptAt = clock();
    answered = false;
    reached = false;
    context = pa_context_new(pa_mainloop_get_api(loop), "Leaper");
    if (context == nullptr) {
      lost(PA_ERR_INTERNAL);
      return;
    }
    pa_context_set_state_callback(context, &Impl::contextChanged, this);
    if (pa_context_connect(context, server.empty() ? nullptr : server.c_str(), flags, nullptr) < 0)
      lost(pa_context_errno(context));
  }

  // The connection has failed (or could not be made): the loop lets it go and makes another later. One that never
  // reached anything, as the window asks whether anything is there, tells it to go another way instead.
  void lost(int error) {
    if (failed) return;
    failed = true;
    failure = error;
    if (!reached) {
      bool handedBack = false;
      {
        std::lock_guard lock(mutex);
        if (found == Found::Unknown) {
          found = Found::Nothing;
          handedBack = true;
        }
      }
      foundChanged.notify_all();
      if (handedBack) {
        unused = true;
        return;
      }
    }
    if (connected) {
      std::fprintf(stderr, "leaper: the sound server went away (%s); playing silently until it is back\n",
                   pa_strerror(error));
      silence = Silence::Gone;
      connected = false;
      closeStream();
    }
  }

  // After each turn of the loop, outside the library's callbacks: a failed connection is let go and made again
  // when due, and one that is slow to answer is said to be so.
  void tendConnection() {
    if (unused) return;
    const Nanos now = clock();
    if (context == nullptr && retryAt && *retryAt <= now) {
      retryAt.reset();
      attempt(PA_CONTEXT_NOAUTOSPAWN);
    }
    if (failed) {
      dropContext();
      failed = false;
      if (silence == Silence::None) {
        std::fprintf(stderr, "leaper: the sound server does not answer (%s); playing silently until it does\n",
                     pa_strerror(failure));
        silence = Silence::Unanswered;
      }
      retryAt = now + kRetryEvery;
      return;
    }
    if (context != nullptr && !answered && silence == Silence::None && now >= attemptAt + kAnswerWait) {
      std::fprintf(stderr, "leaper: the sound server does not answer; playing silently until it does\n");
      silence = Silence::Unanswered;
    }
  }

  // When the loop must wake for the connection: to make it again, or to say that it does not answer.
  int connectionTimeoutMicros() const {
    if (unused) return -1;
    // A connection that failed as it was asked for is let go at once.
    if (failed) return 0;
    std::optional<Nanos> wake;
    if (context == nullptr && retryAt) wake = *retryAt;
    if (context != nullptr && !answered && silence == Silence::None) wake = attemptAt + kAnswerWait;
    if (!wake) return -1;
    const Nanos left = *wake - clock();
    return static_cast<int>(std::clamp<std::int64_t>(left.count() / 1000 + 1, 0, 10'000'000));
  }

  // The sooner of two of the loop's timeouts (-1: none).
  static int soonerTimeout(int a, int b) { return a < 0 ? b : b < 0 ? a : std::min(a, b); }

  void dropContext() {
    if (context == nullptr) return;
    closeStream();
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
  }

  static void contextChanged(pa_context* c, void* self) {
    auto& impl = *static_cast<Impl*>(self);
    if (c != impl.context) return;
    switch (pa_context_get_state(c)) {
      case PA_CONTEXT_AUTHORIZING:
      case PA_CONTEXT_SETTING_NAME:
        impl.reachedSomething();
        break;
      case PA_CONTEXT_READY:
        impl.answered = true;
        pa_operation_unref(pa_context_get_server_info(c, &Impl::serverInfo, self));
        break;
      case PA_CONTEXT_FAILED:
      case PA_CONTEXT_TERMINATED:
        impl.lost(pa_context_errno(c));
        break;
      default:
        break;
    }
  }

  // Something took the connection at the server's address: the window keeps this output, whether or not the
  // server behind it answers.
  void reachedSomething() {
    if (reached) return;
    reached = true;
    {
      std::lock_guard lock(mutex);
      if (found == Found::Unknown) found = Found::Something;
    }
    foundChanged.notify_all();
  }

  static void serverInfo(pa_context* c, const pa_server_info* info, void* self) {
    auto& impl = *static_cast<Impl*>(self);
    if (c != impl.context) return;
    if (info != nullptr) {
      impl.spec = info->sample_spec;
      impl.map = info->channel_map;
      if (info->default_sink_name != nullptr) {
        pa_operation_unref(pa_context_get_sink_info_by_name(c, info->default_sink_name, &Impl::sinkInfo, self));
        return;
      }
    }
    impl.chooseFormat();
  }

  static void sinkInfo(pa_context* c, const pa_sink_info* info, int last, void* self) {
    auto& impl = *static_cast<Impl*>(self);
    if (c != impl.context) return;
    if (info != nullptr) {
      impl.spec = info->sample_spec;
      impl.map = info->channel_map;
      return;
    }
    if (last != 0) impl.chooseFormat();
  }

  // The output's own rate and channels; its own sample format when it is 16-bit or float, floats otherwise.
  void chooseFormat() {
    if (spec.format != PA_SAMPLE_S16NE && spec.format != PA_SAMPLE_FLOAT32NE) spec.format = PA_SAMPLE_FLOAT32NE;
    if (!pa_sample_spec_valid(&spec)) spec = pa_sample_spec{PA_SAMPLE_FLOAT32NE, 48000, 2};
    if (!pa_channel_map_valid(&map) || map.channels != spec.channels)
      pa_channel_map_init_auto(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
    // A server that comes back at the rate it had keeps the stream's statistics.
    if (!ahead || aheadRate != spec.rate) {
      ahead.emplace(tones, static_cast<int>(spec.rate), sound::kSoundServerTimes);
      aheadRate = spec.rate;
    }
    connected = true;
    ++connections;
    if (silence == Silence::Unanswered)
      std::fprintf(stderr, "leaper: the sound server answers; playing the sound\n");
    else if (silence == Silence::Gone)
      std::fprintf(stderr, "leaper: the sound server is back; playing the sound\n");
    silence = Silence::None;
  }

  // How long the loop may sleep: until the stream needs more frames or closes for silence, or without end.
  int timeoutMicros() const {
    if (stream == nullptr) return -1;
    Nanos wake = sound::closesAt(tones.lastEnd(), kLatency);
    if (ready) wake = std::min({wake, refillAt, askingTiming ? wake : nextTimingAt});
    const Nanos left = wake - clock();
    return static_cast<int>(std::clamp<std::int64_t>(left.count() / 1000 + 1, 0, 10'000'000));
  }

  void service() {
    const Nanos now = clock();
    const Nanos lastEnd = tones.lastEnd();
    if (stream == nullptr) {
      // A tone sounds, or sounded a moment ago: the stream starts with it.
      if (sound::opensFor(lastEnd, now)) openStream();
      return;
    }
    if (!ready) return;
    if (sound::closesAt(lastEnd, kLatency) <= now) {
      closeStream();
      return;
    }
    write(now);
  }

  void openStream() {
    opening = clock();
    stream = pa_stream_new(context, "Leaper", &spec, &map);
    if (stream == nullptr) return;
    pa_stream_set_state_callback(stream, &Impl::streamChanged, this);
    pa_stream_set_underflow_callback(stream, [](pa_stream*, void* self) { ++static_cast<Impl*>(self)->underflows; },
                                     this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = bytesFor(kServerHolds + 2 * kServerAsks, spec);
    // Never stopped once it plays: where the server finds nothing written it plays silence and goes on, so that
    // the frames keep their times. It starts paused, and plays once its first frames are written, from the first.
    attr.prebuf = 0;
    // The server holds tlength - 2 minreq itself, and renders that far ahead of what is heard.
    attr.minreq = bytesFor(kServerAsks, spec);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    if (pa_stream_connect_playback(stream, nullptr, &attr, PA_STREAM_START_CORKED, nullptr, nullptr) < 0) {
      pa_stream_unref(stream);
      stream = nullptr;
    }
  }

  static void streamChanged(pa_stream* s, void* self) {
    auto& impl = *static_cast<Impl*>(self);
    if (s != impl.stream) return;
    switch (pa_stream_get_state(s)) {
      case PA_STREAM_READY: {
        impl.ready = true;
        impl.refusals = 0;
        ++impl.opens;
        const Nanos now = impl.clock();
        impl.longestOpen = std::max(impl.longestOpen, now - impl.opening);
        impl.ahead->start(now, kStartDelay, sound::earliestStart(now), kStartLead);
        impl.nextTimingAt = now + kStartDelay;
        impl.write(now);
        if (pa_operation* played = pa_stream_cork(s, 0, nullptr, nullptr)) pa_operation_unref(played);
        break;
      }
      case PA_STREAM_FAILED:
      case PA_STREAM_TERMINATED:
        if (!impl.ready && ++impl.refusals >= kRefusalsAtMost) {
          std::fprintf(stderr, "leaper: the sound server refuses the sound (%s); playing silently\n",
                       pa_strerror(pa_context_errno(impl.context)));
          impl.connected = false;
        }
        impl.closeStream();
        break;
      default:
        break;
    }
  }

  void closeStream() {
    if (stream == nullptr) return;
    heardAt.reset();
    askingTiming = false;
    timings = 0;
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
    ready = false;
  }

  // The frame the server plays at `now`, from its last word on where it reads and how much it holds, once it has
  // said that the stream plays.
  std::optional<std::int64_t> playing(Nanos now) const {
    if (!heardAt) return std::nullopt;
    return heardAt->second + sound::framesWithin(now - heardAt->first, static_cast<int>(spec.rate));
  }

  // The server is asked where it stands a few times as the stream starts, then every second (for the drift between
  // its clock and ours).
  void askTiming(Nanos now) {
    if (askingTiming || now < nextTimingAt) return;
    pa_operation* asked = pa_stream_update_timing_info(stream, &Impl::timingCame, this);
    if (asked == nullptr) return;
    pa_operation_unref(asked);
    askingTiming = true;
  }

  static void timingCame(pa_stream* s, int ok, void* self) {
    auto& impl = *static_cast<Impl*>(self);
    if (s != impl.stream) return;
    impl.askingTiming = false;
    const Nanos now = impl.clock();
    const pa_timing_info* timing = ok != 0 ? pa_stream_get_timing_info(s) : nullptr;
    if (timing != nullptr && timing->playing != 0) {
      const auto frameBytes = static_cast<std::int64_t>(pa_frame_size(&impl.spec));
      const std::int64_t held = sound::framesWithin(
          std::chrono::microseconds(static_cast<std::int64_t>(timing->sink_usec)), static_cast<int>(impl.spec.rate));
      impl.heardAt = std::pair{now, timing->read_index / frameBytes - held};
      ++impl.timings;
    }
    impl.nextTimingAt = now + (impl.timings < 4 ? 20ms : 1000ms);
  }

  void write(Nanos now) {
    askTiming(now);
    const auto heard = playing(now);
    const auto planned = ahead->plan(now, heard);
    refillAt = now + ahead->refillDueIn(heard.value_or(0));
    if (planned) send(*planned);
  }

  void send(const sound::AheadStream::Write& w) {
    const std::size_t frameBytes = pa_frame_size(&spec);
    const std::span<const float> samples = w.samples;
    std::int64_t offset = w.frame * static_cast<std::int64_t>(frameBytes);
    pa_seek_mode_t seek = PA_SEEK_ABSOLUTE;
    // Converted straight into the library's buffers, as many frames as each takes.
    for (std::size_t done = 0; done < samples.size();) {
      void* data = nullptr;
      std::size_t size = (samples.size() - done) * frameBytes;
      if (pa_stream_begin_write(stream, &data, &size) < 0 || data == nullptr || size < frameBytes) return;
      const std::size_t frames = std::min(samples.size() - done, size / frameBytes);
      convert(samples.subspan(done, frames), data);
      if (pa_stream_write(stream, data, frames * frameBytes, nullptr, offset, seek) < 0) return;
      ++writes;
      done += frames;
      offset = 0;
      seek = PA_SEEK_RELATIVE;
    }
  }

  // Mono samples at the loudness chosen, in every channel, in the stream's format.
  void convert(std::span<const float> samples, void* out) const {
    if (spec.format == PA_SAMPLE_S16NE)
      sound::spreadToChannels(samples, gain, spec.channels, static_cast<std::int16_t*>(out));
    else
      sound::spreadToChannels(samples, gain, spec.channels, static_cast<float*>(out));
  }

  const leaper::sound::ToneTimeline& tones;
  float gain;
  std::function<Nanos()> clock;
  std::string server;
  pa_mainloop* loop;
  std::thread thread;
  std::atomic<bool> quit{false};

  // Whether anything is at the server's address, as the first connection finds: connect() waits a little for it.
  enum class Found { Unknown, Something, Nothing };
  std::mutex mutex;
  std::condition_variable foundChanged;
  Found found = Found::Unknown;  // under mutex

  // The output thread's own (the statistics are read once it has stopped).
  pa_context* context = nullptr;
  // The connection: when it was asked for, whether it has reached anything, whether the server has answered,
  // whether it has failed (and why), and when it is made again.
  Nanos attemptAt{0};
  bool reached = false;
  bool answered = false;
  bool failed = false;
  int failure = 0;
  std::optional<Nanos> retryAt;
  // Ready for sound: the server has answered and its format is known.
  bool connected = false;
  int connections = 0;
  // Nothing was at the address: the window goes another way and this output ends unused.
  bool unused = false;
  // What the terminal was last told of the server: nothing (the sound plays, or is about to), that it does not
  // answer, or that it went away.
  enum class Silence { None, Unanswered, Gone };
  Silence silence = Silence::None;
  unsigned aheadRate = 0;
  pa_stream* stream = nullptr;
  bool ready = false;
  pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, 48000, 2};
  pa_channel_map map{};
  std::optional<sound::AheadStream> ahead;
  Nanos refillAt{0};
  // The server's last word: at this platform time it played this frame.
  std::optional<std::pair<Nanos, std::int64_t>> heardAt;
  bool askingTiming = false;
  int timings = 0;
  Nanos nextTimingAt{0};
  Nanos opening{0};
  Nanos longestOpen{0};
  int opens = 0;
  int refusals = 0;
  long writes = 0;
  long underflows = 0;
};

std::unique_ptr<PulseOutput> PulseOutput::connect(const leaper::sound::ToneTimeline& tones, int volume,
                                                  std::function<Nanos()> clock, const std::string& server) {
  auto impl = std::make_unique<Impl>(tones, volume, std::move(clock));
  impl->server = server;
  if (impl->loop == nullptr) return nullptr;
  Impl& i = *impl;
  i.thread = std::thread([&i] { i.run(); });
  bool nothing = false;
  {
    // Not for the server's answer: only for whether anything takes the connection. Past the wait the output is
    // kept, and the thread no longer hands the choice back.
    std::unique_lock lock(i.mutex);
    i.foundChanged.wait_for(lock, kFindWait, [&i] { return i.found != Impl::Found::Unknown; });
    nothing = i.found == Impl::Found::Nothing;
    if (!nothing) i.found = Impl::Found::Something;
  }
  if (nothing) return nullptr;
  return std::unique_ptr<PulseOutput>(new PulseOutput(std::move(impl)));
}

PulseOutput::PulseOutput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PulseOutput::~PulseOutput() = default;

void PulseOutput::noticeTimeline() {
  const std::uint64_t revision = impl_->tones.revision();
  if (revision == noticed_) return;
  noticed_ = revision;
  pa_mainloop_wakeup(impl_->loop);
}

std::string PulseOutput::stopAndDescribe() {
  Impl& i = *impl_;
  i.stop();
  char format[PA_SAMPLE_SPEC_SNPRINT_MAX];
  pa_sample_spec_snprint(format, sizeof format, &i.spec);
  if (i.connections == 0) return "sound: the sound server never answered";
  if (i.opens == 0) return std::string("sound: the sound server (") + format + "), never opened (no tone played)";
  const auto& counts = i.ahead->counts();
  const auto micros = [](Nanos n) { return std::to_string(n.count() / 1000); };
  return std::string("sound: the sound server (") + format + "), written " + micros(kAhead) + " us ahead, heard " +
         micros(kLatency) + " us after the game's moment; opened " + std::to_string(i.opens) +
         " times, the longest open " + micros(i.longestOpen) + " us; " + std::to_string(i.writes) + " writes of " +
         std::to_string(counts.frames) + " frames, " + std::to_string(counts.rewrites) + " changes written again (" +
         std::to_string(counts.rewritten) + " frames rendered again); " + std::to_string(counts.jumps) + " jumps in silence (" +
         std::to_string(counts.undone) + " undone); " + std::to_string(counts.missed) + " frames missed, " +
         std::to_string(i.underflows) + " underflows; the frames heard " + micros(i.ahead->offset()) +
         " us from their place at the last look";
}

}  // namespace leaper::platform::pulse
