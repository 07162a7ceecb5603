// What the window presents next. A window that shows only the latest state of the screen never shows a state
// that the game draws and takes back at the same instant, such as the dying frog drawn and erased again before
// each tone: on the machine the game was written for, the drawing itself took time and the frog flickered. The
// keeper watches every state an edit leaves (on the game thread) and keeps each state that the game replaced, at
// the same instant, by a return to an earlier state of that instant; the presenter shows each kept state for one
// refresh before the latest one. Nothing here ever makes the game thread wait: when kept states pile up faster
// than they can be shown, those older than the allowed lag are dropped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

#include "machine/host.hpp"
#include "machine/video/video_memory.hpp"

namespace leaper::platform::live {

// A digest of what a frame looks like: its mode and what that mode shows (the graphics memory, or the character
// screen, its width and the cursor). Frames that look alike have the same digest.
std::uint64_t looksOf(const video::Frame& frame);

// A copy of the latest frame and its digest, brought up to date by what changed: each 8-byte word of the graphics
// memory and of the character screen adds a term of its own to a sum, so that an edit that touches a few bytes
// costs a comparison of the memories and the terms of the words it changed, not a digest and a copy of them whole.
class FrameLooks {
 public:
  explicit FrameLooks(const video::Frame& initial);

  const video::Frame& frame() const { return frame_; }
  std::uint64_t looks() const { return looks_; }

  // The digest `next` has (the same as looksOf(next)), found from what it changes in the copy; the copy is left
  // as it was until take().
  std::uint64_t compare(const video::Frame& next);
  // Makes the copy `next`, which the last compare() was given.
  void take(const video::Frame& next);

 private:
  // The 512-byte blocks of a memory that compare() found changed.
  template <std::size_t Bytes>
  struct ChangedBlocks {
    std::array<std::uint16_t, Bytes / 512> at{};
    std::size_t count = 0;
  };
  template <std::size_t N, class Blocks>
  static std::uint64_t sumAfter(std::uint64_t sum, const std::array<std::uint8_t, N>& was,
                                const std::array<std::uint8_t, N>& now, Blocks& changed);
  template <std::size_t N, class Blocks>
  static void copyChanged(std::array<std::uint8_t, N>& into, const std::array<std::uint8_t, N>& now,
                          const Blocks& changed);

  video::Frame frame_;
  std::uint64_t vramSum_ = 0;
  std::uint64_t charsSum_ = 0;
  std::uint64_t looks_ = 0;
  // Found by compare(), applied by take().
  std::uint64_t nextVramSum_ = 0;
  std::uint64_t nextCharsSum_ = 0;
  std::uint64_t nextLooks_ = 0;
  ChangedBlocks<video::kVideoBytes> vramChanged_;
  ChangedBlocks<video::kTextRows * video::kTextColumnsMax> charsChanged_;
};

class FlashKeeper final : public video::DisplayWatcher {
 public:
  using Nanos = machine::Nanos;
  using Clock = std::function<Nanos()>;
  static constexpr std::size_t kKept = 4;        // flashes waiting to be shown
  static constexpr std::size_t kRemembered = 256;  // states of one instant looked back on

  // `initial` is the screen before the first edit (video::blankFrame() for a new display); `clock` stamps each
  // kept flash and tells its age when the presenter asks for the next frame.
  FlashKeeper(const video::Frame& initial, Clock clock);

  // ---- the game thread's side
  void stateMade(const video::Frame& frame) noexcept override;
  // From here on time may pass: states made after are not at the same instant as states made before.
  void instantEnds();

  // ---- the presenter's side
  // Whether there is something to present: a kept flash, or a state of `display` not yet shown.
  bool due(const video::Display& display) const;
  // The frame to present now: the oldest kept flash made no longer than `maxLag` ago (older ones are dropped),
  // otherwise the display's latest state.
  void next(Nanos maxLag, const video::Display& display, video::Frame& out);

  // Flashes shown and dropped so far, for the statistics.
  long shown() const { return shown_; }
  long dropped() const;

 private:
  bool seenThisInstant(std::uint64_t looks) const;

  Clock clock_;

  // The game thread's own: the latest state.
  FrameLooks previous_;
  std::array<std::uint64_t, kRemembered> seen_{};
  std::size_t seenCount_ = 0;
  std::uint64_t instant_ = 0;

  // Shared, under the lock.
  mutable std::mutex mutex_;
  struct Kept {
    video::Frame frame;
    Nanos made{0};
    std::uint64_t instant = ~std::uint64_t{0};
  };
  std::array<Kept, kKept> kept_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  long dropped_ = 0;

  // The presenter's own.
  std::uint64_t shownVersion_ = ~std::uint64_t{0};
  bool flashShown_ = false;
  long shown_ = 0;
};

}  // namespace leaper::platform::live
