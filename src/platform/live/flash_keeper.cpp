// The states the game takes back at once, kept for one refresh each.
#include "platform/live/flash_keeper.hpp"

#include <algorithm>
#include <cstring>

namespace leaper::platform::live {
namespace {

std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
  h = (h ^ word) * 0x9E3779B97F4A7C15ULL;
  return h ^ (h >> 29);
}

// The term of the word at `index`: for a given index a different word always gives a different term.
std::uint64_t term(std::size_t index, std::uint64_t word) {
  std::uint64_t z = word ^ (static_cast<std::uint64_t>(index) + 1) * 0xD1B54A32D192ED03ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::uint64_t wordAt(const std::uint8_t* bytes, std::size_t index) {
  std::uint64_t word;
  std::memcpy(&word, bytes + index * 8, sizeof word);
  return word;
}

template <std::size_t N>
std::uint64_t sumOf(const std::array<std::uint8_t, N>& bytes) {
  static_assert(N % 8 == 0);
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < N / 8; ++i) sum += term(i, wordAt(bytes.data(), i));
  return sum;
}

// The memories are compared a 512-byte block at a time by the library's comparison, which is many times faster
// than a loop of ours; only the blocks that differ are looked at word by word.
constexpr std::size_t kBlockBytes = 512;
constexpr std::size_t kBlockWords = kBlockBytes / 8;

bool blockDiffers(const std::uint8_t* a, const std::uint8_t* b) { return std::memcmp(a, b, kBlockBytes) != 0; }

}  // namespace

// The sum of `now`'s terms, from `sum` (the terms of `was`) and the words that differ; the blocks that differ are
// noted in `changed` for take(). The words after the last whole block are looked at one by one.
template <std::size_t N, class Blocks>
std::uint64_t FrameLooks::sumAfter(std::uint64_t sum, const std::array<std::uint8_t, N>& was,
                                   const std::array<std::uint8_t, N>& now, Blocks& changed) {
  static_assert(N % 8 == 0);
  constexpr std::size_t blocks = N / kBlockBytes;
  const auto word = [&](std::size_t i) {
    const std::uint64_t a = wordAt(was.data(), i);
    const std::uint64_t b = wordAt(now.data(), i);
    if (a != b) sum += term(i, b) - term(i, a);
  };
  changed.count = 0;
  for (std::size_t block = 0; block < blocks; ++block) {
    if (!blockDiffers(was.data() + block * kBlockBytes, now.data() + block * kBlockBytes)) continue;
    changed.at[changed.count++] = static_cast<std::uint16_t>(block);
    for (std::size_t i = block * kBlockWords; i < (block + 1) * kBlockWords; ++i) word(i);
  }
  for (std::size_t i = blocks * kBlockWords; i < N / 8; ++i) word(i);
  return sum;
}

template <std::size_t N, class Blocks>
void FrameLooks::copyChanged(std::array<std::uint8_t, N>& into, const std::array<std::uint8_t, N>& now,
                             const Blocks& changed) {
  for (std::size_t i = 0; i < changed.count; ++i) {
    const std::size_t offset = std::size_t{changed.at[i]} * kBlockBytes;
    std::memcpy(into.data() + offset, now.data() + offset, kBlockBytes);
  }
  constexpr std::size_t tail = N / kBlockBytes * kBlockBytes;
  std::memcpy(into.data() + tail, now.data() + tail, N - tail);
}

namespace {

std::uint64_t looksFrom(const video::Frame& frame, std::uint64_t vramSum, std::uint64_t charsSum) {
  if (frame.mode == video::ScreenMode::Graphics) return mix(mix(0, 1), vramSum);
  std::uint64_t h = mix(mix(0, 2), charsSum);
  h = mix(h, static_cast<std::uint64_t>(frame.textWidth));
  if (!frame.cursorVisible) return mix(h, 0);
  return mix(mix(h, static_cast<std::uint64_t>(frame.cursorRow) << 8 | 1),
             static_cast<std::uint64_t>(frame.cursorColumn));
}

}  // namespace

std::uint64_t looksOf(const video::Frame& frame) {
  return looksFrom(frame, frame.mode == video::ScreenMode::Graphics ? sumOf(frame.vram) : 0,
                   frame.mode == video::ScreenMode::Graphics ? 0 : sumOf(frame.chars));
}

FrameLooks::FrameLooks(const video::Frame& initial)
    : frame_(initial), vramSum_(sumOf(initial.vram)), charsSum_(sumOf(initial.chars)),
      looks_(looksFrom(initial, vramSum_, charsSum_)) {}

std::uint64_t FrameLooks::compare(const video::Frame& next) {
  nextVramSum_ = sumAfter(vramSum_, frame_.vram, next.vram, vramChanged_);
  nextCharsSum_ = sumAfter(charsSum_, frame_.chars, next.chars, charsChanged_);
  nextLooks_ = looksFrom(next, nextVramSum_, nextCharsSum_);
  return nextLooks_;
}

void FrameLooks::take(const video::Frame& next) {
  copyChanged(frame_.vram, next.vram, vramChanged_);
  copyChanged(frame_.chars, next.chars, charsChanged_);
  frame_.mode = next.mode;
  frame_.textWidth = next.textWidth;
  frame_.cursorRow = next.cursorRow;
  frame_.cursorColumn = next.cursorColumn;
  frame_.cursorVisible = next.cursorVisible;
  frame_.version = next.version;
  vramSum_ = nextVramSum_;
  charsSum_ = nextCharsSum_;
  looks_ = nextLooks_;
}

FlashKeeper::FlashKeeper(const video::Frame& initial, Clock clock) : clock_(std::move(clock)), previous_(initial) {
  seen_[0] = previous_.looks();
  seenCount_ = 1;
}

bool FlashKeeper::seenThisInstant(std::uint64_t looks) const {
  const auto end = seen_.begin() + static_cast<std::ptrdiff_t>(std::min(seenCount_, kRemembered));
  return std::find(seen_.begin(), end, looks) != end;
}

void FlashKeeper::stateMade(const video::Frame& frame) noexcept {
  const std::uint64_t looks = previous_.compare(frame);
  if (looks == previous_.looks()) return;  // nothing to be seen has changed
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
    slot->frame = previous_.frame();
    slot->made = made;
    slot->instant = instant_;
  }
  // Once an instant has made more states than are remembered, the newest overwrite the oldest.
  seen_[seenCount_ % kRemembered] = looks;
  ++seenCount_;
  previous_.take(frame);
}

void FlashKeeper::instantEnds() {
  ++instant_;
  seen_[0] = previous_.looks();
  seenCount_ = 1;
}

bool FlashKeeper::due(const video::Display& display) const {
  if (flashShown_ || display.version() != shownVersion_) return true;
  std::lock_guard lock(mutex_);
  return count_ > 0;
}

void FlashKeeper::next(Nanos maxLag, const video::Display& display, video::Frame& out) {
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

}  // namespace leaper::platform::live
