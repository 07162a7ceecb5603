// The states the game takes back at once, kept for one refresh each.
#include "platform/realtime/flash_keeper.hpp"

#include <algorithm>
#include <cstring>

namespace leaper::platform::realtime {
namespace {

std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
  h = (h ^ word) * 0x9E3779B97F4A7C15ULL;
  return h ^ (h >> 29);
}

// Four lanes of words at a time, so that the multiplications do not wait for each other.
template <std::size_t N>
std::uint64_t digest(std::uint64_t h, const std::array<std::uint8_t, N>& bytes) {
  static_assert(N % 8 == 0);
  std::uint64_t lanes[4] = {h, h + 1, h + 2, h + 3};
  std::size_t i = 0;
  for (; i + 32 <= N; i += 32) {
    std::uint64_t words[4];
    std::memcpy(words, bytes.data() + i, sizeof words);
    for (std::size_t k = 0; k < 4; ++k) lanes[k] = (lanes[k] ^ words[k]) * 0x9E3779B97F4A7C15ULL;
  }
  for (; i < N; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    lanes[0] = mix(lanes[0], word);
  }
  for (std::uint64_t lane : lanes) h = mix(h, lane ^ (lane >> 29));
  return h;
}

}  // namespace

std::uint64_t looksOf(const screen::Frame& frame) {
  if (frame.mode == screen::ScreenMode::Graphics) return digest(mix(0, 1), frame.vram);
  std::uint64_t h = digest(mix(0, 2), frame.chars);
  h = mix(h, static_cast<std::uint64_t>(frame.textWidth));
  if (!frame.cursorVisible) return mix(h, 0);
  return mix(mix(h, static_cast<std::uint64_t>(frame.cursorRow) << 8 | 1),
             static_cast<std::uint64_t>(frame.cursorColumn));
}

FlashKeeper::FlashKeeper(const screen::Frame& initial, Clock clock)
    : clock_(std::move(clock)), previous_(initial), previousLooks_(looksOf(initial)) {
  seen_[0] = previousLooks_;
  seenCount_ = 1;
}

bool FlashKeeper::seenThisInstant(std::uint64_t looks) const {
  const auto end = seen_.begin() + static_cast<std::ptrdiff_t>(std::min(seenCount_, kRemembered));
  return std::find(seen_.begin(), end, looks) != end;
}

void FlashKeeper::stateMade(const screen::Frame& frame) noexcept {
  const std::uint64_t looks = looksOf(frame);
  if (looks == previousLooks_) return;  // nothing to be seen has changed
  if (seenThisInstant(looks)) {
    // The screen is back to how it looked earlier in this instant: the state it leaves was never on show. Of
    // several such states in one instant the last is kept (a drawing touched up on its way is kept once, whole).
    const Nanos made = clock_();
    std::lock_guard lock(mutex_);
    Kept* slot = nullptr;
    if (count_ > 0 && kept_[(first_ + count_ - 1) % kKept].instant == instant_) {
      slot = &kept_[(first_ + count_ - 1) % kKept];
    } else {
      if (count_ == kKept) {
        first_ = (first_ + 1) % kKept;
        --count_;
        ++dropped_;
      }
      slot = &kept_[(first_ + count_) % kKept];
      ++count_;
    }
    slot->frame = previous_;
    slot->made = made;
    slot->instant = instant_;
  }
  // Once an instant has made more states than are remembered, the newest overwrite the oldest.
  seen_[seenCount_ % kRemembered] = looks;
  ++seenCount_;
  previous_ = frame;
  previousLooks_ = looks;
}

void FlashKeeper::instantEnds() {
  ++instant_;
  seen_[0] = previousLooks_;
  seenCount_ = 1;
}

bool FlashKeeper::due(const screen::Display& display) const {
  if (flashShown_ || display.version() != shownVersion_) return true;
  std::lock_guard lock(mutex_);
  return count_ > 0;
}

void FlashKeeper::next(Nanos maxLag, const screen::Display& display, screen::Frame& out) {
  const Nanos now = clock_();
  {
    std::lock_guard lock(mutex_);
    while (count_ > 0 && now - kept_[first_].made > maxLag) {
      first_ = (first_ + 1) % kKept;
      --count_;
      ++dropped_;
    }
    // After a flash the latest state is shown for a refresh, so that the next flash shows as one.
    if (count_ > 0 && !flashShown_) {
      out = kept_[first_].frame;
      first_ = (first_ + 1) % kKept;
      --count_;
      flashShown_ = true;
      ++shown_;
      return;
    }
  }
  display.copyTo(out);
  shownVersion_ = out.version;
  flashShown_ = false;
}

long FlashKeeper::dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

}  // namespace leaper::platform::realtime
