// The stream written ahead and rewritten where the timeline changes.
#include "platform/sound/ahead_stream.hpp"

#include <algorithm>
#include <cstddef>

#include "platform/sound/frame_time.hpp"
#include "platform/sound/sound_rules.hpp"

namespace leaper::platform::sound {
AheadStream::AheadStream(const leaper::sound::ToneTimeline& tones, int rate, const AheadTimes& times)
    : tones_(tones),
      rate_(rate),
      latency_(times.latency),
      aheadFrames_(nanosToFrames(times.ahead)),
      refillBelowFrames_(nanosToFrames(times.refillBelow)),
      serverReadsFrames_(nanosToFrames(times.serverReads)),
      reach_(leaper::sound::synthesisReach(rate)) {}

AheadStream::Nanos AheadStream::framesToNanos(std::int64_t frames) const {
  return sound::framesToNanos(frames, rate_);
}

std::int64_t AheadStream::nanosToFrames(Nanos span) const { return framesCovering(span, rate_); }

std::size_t AheadStream::pieceOf(std::int64_t frame) const {
  const auto after = std::upper_bound(pieces_.begin(), pieces_.end(), frame,
                                      [](std::int64_t f, const Piece& p) { return f < p.frame; });
  return after == pieces_.begin() ? 0 : static_cast<std::size_t>(after - pieces_.begin()) - 1;
}

AheadStream::Nanos AheadStream::timeOf(std::int64_t frame) const {
  const Piece& piece = pieces_[pieceOf(frame)];
  return piece.time + framesToNanos(frame - piece.frame);
}

std::int64_t AheadStream::firstFrameReaching(Nanos at, std::int64_t first) const {
  for (std::size_t i = pieceOf(first); i < pieces_.size(); ++i) {
    const Piece& piece = pieces_[i];
    const std::int64_t from = std::max(first, piece.frame);
    const std::int64_t to = i + 1 < pieces_.size() ? pieces_[i + 1].frame : written_;
    if (from >= to) continue;
    const std::int64_t frame = std::max(from, piece.frame + nanosToFrames(at - piece.time));
    if (frame < to) return frame;
  }
  return written_;
}

void AheadStream::start(Nanos now, Nanos startDelay, Nanos from, Nanos lead) {
  pieces_.clear();
  written_ = 0;
  cache_.clear();
  cacheStart_ = 0;
  wanted_.reset();
  // Everything is rendered from the timeline as it stands: what changed before is in it.
  tones_.takeChange();
  Nanos first = now + startDelay - latency_;
  if (const auto tone = tones_.firstToneEndingAfter(from); tone && tone->start - reach_ - lead < first)
    first = std::max(tone->start, from) - reach_ - lead;
  pieces_.push_back(Piece{0, first});
  firstHeardAt_ = now + startDelay;
  offset_ = Nanos{0};
}

std::optional<AheadStream::Write> AheadStream::plan(Nanos now, std::optional<std::int64_t> heard) {
  ranges_.clear();
  std::int64_t playing = 0;
  if (heard) {
    playing = std::max<std::int64_t>(0, *heard);
    wanted_ = now - latency_ - framesToNanos(playing);
    offset_ = now - latency_ - timeOf(playing);
  } else {
    playing = now > firstHeardAt_ ? nanosToFrames(now - firstHeardAt_) - 1 : 0;
    playing = std::max<std::int64_t>(0, playing);
  }
  while (pieces_.size() > 1 && pieces_[1].frame <= playing) pieces_.erase(pieces_.begin());
  // The cache keeps what the server may still play; what it has played goes, in large steps.
  if (const std::int64_t played = std::min(playing, written_) - cacheStart_; played > aheadFrames_) {
    cache_.erase(cache_.begin(), cache_.begin() + static_cast<std::ptrdiff_t>(played));
    cacheStart_ += played;
  }
  // Until something is written the server has nothing to play: the stream begins with its first frame.
  // What the cache no longer holds was heard by an earlier word of the server's (a later word may put the frame
  // being heard a little back).
  const std::int64_t first = written_ == 0 ? 0 : std::max(cacheStart_, playing + serverReadsFrames_);
  rewrite(first);
  // Where the frames' times stand apart from where the server puts them, they jump at the first place in silence.
  // Only a jump at the first frame still to be written is firm; one found further on, where a sounding tone ends, is
  // provisional, since the game may yet start a tone where that one ends.
  if (wanted_ && first < written_) {
    std::int64_t at = first;
    for (int tries = 0; tries < 8 && at < written_ && needsJumpAt(at); ++tries) {
      const auto blocking = jumpBlockedUntil(at);
      if (!blocking) {
        jumpAt(at, at == first);
        ranges_.emplace_back(at, written_);
        break;
      }
      at = firstFrameReaching(*blocking, at);
    }
  }
  refill(first, playing);

  // The frames changed are rendered into the cache of what is written; one write carries them and everything after
  // them, so that the server's writing place is never moved back before the stream's end (the server takes the
  // end of a write as the end of what it has), and it gets one block a change.
  if (ranges_.empty()) return std::nullopt;
  if (written_ - cacheStart_ > static_cast<std::int64_t>(cache_.size()))
    cache_.resize(static_cast<std::size_t>(written_ - cacheStart_), 0.0F);
  std::int64_t from = written_;
  for (const auto& [a, b] : ranges_) {
    renderRange(a, b);
    from = std::min(from, a);
  }
  counts_.frames += written_ - from;
  return Write{from, std::span<const float>(cache_.data() + (from - cacheStart_), static_cast<std::size_t>(written_ - from))};
}

void AheadStream::renderRange(std::int64_t from, std::int64_t to) {
  // Piece by piece, each at its own times.
  for (std::size_t i = pieceOf(from); from < to; ++i) {
    const std::int64_t end = i + 1 < pieces_.size() ? std::min(to, pieces_[i + 1].frame) : to;
    if (end > from) {
      const std::span<float> out(cache_.data() + (from - cacheStart_), static_cast<std::size_t>(end - from));
      tones_.render(timeOf(from), rate_, out);
    }
    from = end;
  }
}

void AheadStream::rewrite(std::int64_t first) {
  // What the timeline's changes since the last plan touched, as it says: from the first frame written that hears
  // the change (the synthesis smooths a tone's edges a little to either side) to the last.
  const auto change = tones_.takeChange();
  if (!change || first >= written_) return;
  const std::int64_t begin = firstFrameReaching(change->from - reach_, first);
  if (begin >= written_) return;
  // A jump made further on than the change's first frame, not yet firm, is undone: the frames from there on keep
  // the times before it.
  const std::size_t piece = pieceOf(begin);
  std::size_t keep = pieces_[piece].frame == begin && piece > 0 ? piece : piece + 1;
  while (keep < pieces_.size() && pieces_[keep].firm) ++keep;
  bool undone = false;
  if (pieces_.size() > keep) {
    pieces_.resize(keep);
    ++counts_.undone;
    undone = true;
  }
  // Past a jump undone, or one that stays (the frames' times may come back to the change's there), everything from
  // the change's first frame is rendered again.
  const bool whole = undone || pieceOf(begin) + 1 < pieces_.size();
  const std::int64_t end = whole ? written_ : std::min(written_, firstFrameReaching(change->to + reach_, begin));
  ranges_.emplace_back(begin, std::max(end, begin + 1));
  ++counts_.rewrites;
  counts_.rewritten += ranges_.back().second - begin;
}

bool AheadStream::needsJumpAt(std::int64_t frame) const {
  return std::chrono::abs(*wanted_ + framesToNanos(frame) - timeOf(frame)) >= kSmallestJumpOnServerWord;
}

std::optional<AheadStream::Nanos> AheadStream::jumpBlockedUntil(std::int64_t frame) const {
  // Silent on both sides of the jump, and over what it skips or repeats; otherwise where the tone in the way ends
  // (as the frames' times before the jump count).
  const Nanos was = timeOf(frame);
  const Nanos wanted = *wanted_ + framesToNanos(frame);
  const auto inTheWay = [this](Nanos lo, Nanos hi) -> std::optional<Nanos> {
    const auto tone = tones_.firstToneEndingAfter(lo - reach_);
    if (!tone || tone->start >= hi + reach_) return std::nullopt;
    return tone->end + reach_;
  };
  // Far behind, the stream may skip what sounds in between (it is late already); but it never repeats a sound.
  if (wanted - was < kFarOff) return inTheWay(std::min(was, wanted), std::max(was, wanted));
  if (const auto end = inTheWay(was, was)) return end;
  if (const auto end = inTheWay(wanted, wanted)) return *end - (wanted - was);
  return std::nullopt;
}

void AheadStream::jumpAt(std::int64_t frame, bool firm) {
  // A jump made further on is replaced by this one.
  while (!pieces_.empty() && pieces_.back().frame > frame) pieces_.pop_back();
  const Nanos wanted = *wanted_ + framesToNanos(frame);
  if (!pieces_.empty() && pieces_.back().frame == frame)
    pieces_.back() = Piece{frame, wanted, firm};
  else
    pieces_.push_back(Piece{frame, wanted, firm});
  ++counts_.jumps;
}

AheadStream::Nanos AheadStream::refillDueIn(std::int64_t heard) const {
  return framesToNanos(std::max<std::int64_t>(0, written_ - heard - refillBelowFrames_));
}

void AheadStream::refill(std::int64_t first, std::int64_t playing) {
  if (written_ < first) {
    // The server has played past what was written: those frames are lost, the times run on.
    counts_.missed += first - written_;
    written_ = first;
    cache_.clear();
    cacheStart_ = first;
  }
  const std::int64_t target = playing + aheadFrames_;
  // Small top-ups are left for later, so that the server is written to in chunks; but when something is written
  // anyway (a change), the stream is topped up with it, so that a refill of its own is seldom needed.
  const std::int64_t left = written_ - playing;
  const bool writing = !ranges_.empty();
  if (written_ > 0 && left > refillBelowFrames_ && !(writing && left <= aheadFrames_ - aheadFrames_ / 8)) return;
  if (wanted_ && needsJumpAt(written_) && !jumpBlockedUntil(written_)) jumpAt(written_, false);
  ranges_.emplace_back(written_, target);
  written_ = target;
}

}  // namespace leaper::platform::sound
