// A stream of samples written far ahead of what is heard, kept exact by rewriting. Written far ahead, the stream
// wakes us seldom; but a tone the game starts now must be heard within a few milliseconds, long before the written
// end. So the whole stream is written from the tone timeline as it stands, and whenever the timeline changes (it
// says from which time to which), the frames the change touches are written again, as far as the server has not
// read them yet: it takes the new samples in place of the old ones. What the server has read it keeps, so it is
// asked to read only a few milliseconds ahead of what it plays (AheadTimes::serverReads), well within the latency:
// a change the game makes at its moment, a tone chained to the end of the one before among them, always comes
// before the server has read its frames.
//
// Each frame of the stream has a platform time: the samples of a frame are the timeline's at that time. Frames are
// heard a fixed latency after their time, so a tone starts the moment the game starts it plus the latency. While
// anything sounds the frames' times run on at exactly the stream's rate, so that no tone changes pitch; only in
// silence may the times jump, to where the server's word on what it plays puts them (after a start whose first
// frame was heard late or early, or as the device's clock drifts from the platform's). A jump is provisional until
// it reaches the first frame still to be written: a change of the timeline that it would skip or repeat undoes it.
// Free of any sound library, so that it can be tested.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "machine/sound/tone_timeline.hpp"
#include "platform/sound/sound_rules.hpp"

namespace leaper::platform::sound {

// How far ahead the stream is written and heard, and how far ahead of what it plays the server reads.
struct AheadTimes {
  using Nanos = std::chrono::nanoseconds;
  // How long after its time a frame is heard.
  Nanos latency;
  // How far past the frame being heard the stream is written, once less than `refillBelow` is.
  Nanos ahead;
  Nanos refillBelow;
  // How far past the frame being heard the server reads what it has been written (it is asked to hold no more).
  // What it has read it keeps as it was: a server whose output has taken the frames, or that cannot go back over
  // them, plays them so. The stream writes no change there.
  Nanos serverReads;
};

// The times of the window's stream to the sound server (platform/pulse). A change the game makes at its moment
// reaches the server latency - serverReads before the server reads its frames, less the synthesis's reach and
// how far the server's word on what it plays may stand from the truth before the frames jump to it
// (kSmallestJumpOnServerWord): so a tone the game starts up to 3.5 ms after its moment, or chains to the end of the
// one before, is heard whole. A server that holds only 4 ms wakes every 4 ms, at a fraction of a percent of a core.
inline constexpr AheadTimes kSoundServerTimes{std::chrono::milliseconds(10), std::chrono::milliseconds(300),
                                              std::chrono::milliseconds(200), std::chrono::milliseconds(4)};

static_assert(kSoundServerTimes.latency - kSoundServerTimes.serverReads - kSmallestJumpOnServerWord >=
                  std::chrono::microseconds(3500) + std::chrono::microseconds(500),
              "a change the game makes a little late, or chains to the end of a tone, must reach frames the server "
              "has not read (the synthesis's reach is below 0.5 ms at 44.1 kHz and above)");

class AheadStream {
 public:
  using Nanos = std::chrono::nanoseconds;

  // Samples to write from a frame of the stream on (mono, values in -1 ... 1); valid until the next call of plan().
  struct Write {
    std::int64_t frame;
    std::span<const float> samples;
  };

  // Frames heard this much later than their time jump where the stream is silent on both sides, whatever sounds
  // in what they skip (a server that started the stream late, or stalled); a jump back never repeats a sound.
  static constexpr Nanos kFarOff = std::chrono::milliseconds(50);

  // `rate`: frames a second.
  AheadStream(const leaper::sound::ToneTimeline& tones, int rate, const AheadTimes& times);

  // A fresh stream, at platform time `now`, whose first frame will be heard about `startDelay` from now. It starts
  // `lead` before the first tone still to be heard after `from` if that tone began before the latency allows (a
  // tone that woke a closed output is heard whole, a little late), and otherwise `latency` before the time it is
  // heard.
  void start(Nanos now, Nanos startDelay, Nanos from, Nanos lead = Nanos{0});

  // What to write at platform time `now`, with the server playing frame `heard` (nullopt before it has said):
  // nothing, or one write from the first frame that the timeline's changes since the last call touch (no earlier
  // than the first the server has not read, or the first not yet written) to the end of the stream, which is
  // filled to `ahead` past the frame being heard when it needs it (or a little before, with a change). Only the
  // frames a change touches are rendered again.
  std::optional<Write> plan(Nanos now, std::optional<std::int64_t> heard);

  // How long until the stream needs more frames, with the server playing frame `heard`.
  Nanos refillDueIn(std::int64_t heard) const;

  // The platform time of a frame written, and the end of what is written.
  Nanos timeOf(std::int64_t frame) const;
  std::int64_t writtenEnd() const { return written_; }

  // For the statistics: frames written, of them rendered again for a change, jumps made and undone, frames the server had played
  // before they could be written (the stream fell behind).
  struct Counts {
    std::int64_t frames = 0;
    std::int64_t rewritten = 0;
    int rewrites = 0;
    int jumps = 0;
    int undone = 0;
    std::int64_t missed = 0;
  };
  const Counts& counts() const { return counts_; }
  // How far the times of the frames stood from where the server's word puts them, at the last plan (positive: the
  // frames are heard later than the latency).
  Nanos offset() const { return offset_; }

 private:
  // From this frame on, the frames' times run on from `time`.
  // A jump made where the server is about to play is firm: what it skips or repeats lies in the game's past, so no
  // later change of the timeline undoes it.
  struct Piece {
    std::int64_t frame;
    Nanos time;
    bool firm = false;
  };
  Nanos framesToNanos(std::int64_t frames) const;
  std::int64_t nanosToFrames(Nanos span) const;  // rounded up
  std::size_t pieceOf(std::int64_t frame) const;
  // The first frame at or after `first` whose time has reached `at`.
  std::int64_t firstFrameReaching(Nanos at, std::int64_t first) const;
  void rewrite(std::int64_t first);
  // Whether the frame's time stands apart from where the server's word puts it; where a tone in the way of a jump
  // there ends (nullopt: nothing is in the way); the jump.
  bool needsJumpAt(std::int64_t frame) const;
  std::optional<Nanos> jumpBlockedUntil(std::int64_t frame) const;
  void jumpAt(std::int64_t frame, bool firm);
  void renderRange(std::int64_t from, std::int64_t to);

  void refill(std::int64_t first, std::int64_t playing);

  const leaper::sound::ToneTimeline& tones_;
  int rate_;
  Nanos latency_;
  std::int64_t aheadFrames_;
  std::int64_t refillBelowFrames_;
  std::int64_t serverReadsFrames_;
  Nanos reach_;
  std::vector<Piece> pieces_;
  std::int64_t written_ = 0;
  // The time frame 0 should have for frames to be heard `latency` after their time, by the server's last word.
  std::optional<Nanos> wanted_;
  // Where frame 0 is heard, as the start expects it (until the server has said).
  Nanos firstHeardAt_{0};
  // The frames to render at this plan, [from, to); the samples of the frames written that the server may still
  // play, from cacheStart_ to written_.
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges_;
  std::vector<float> cache_;
  std::int64_t cacheStart_ = 0;
  Counts counts_;
  Nanos offset_{0};
};

}  // namespace leaper::platform::sound
