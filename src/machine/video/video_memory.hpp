// The screen as memory: the four-colour graphics memory with its exact byte layout, the character screen of the
// text mode, and the lock under which the game thread writes them and the window copies them.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "machine/video/draw_string.hpp"

namespace leaper::video {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr std::size_t kVideoBytes = 16384;
inline constexpr std::size_t kBankOffset = 8192;
inline constexpr std::size_t kBytesPerLine = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kTextColumnsMax = 80;

// Even scan lines in the first 8 KB bank, odd ones in the second, 80 bytes a line, four 2-bit pixels a byte with
// the leftmost pixel in bits 7-6.
using VideoMemory = std::array<std::uint8_t, kVideoBytes>;

enum class ScreenMode { Text, Graphics };

struct Rgb {
  std::uint8_t r, g, b;
};
// Background 0, palette 0: black, green, red, brown.
inline constexpr std::array<Rgb, 4> kPalette{{{0x00, 0x00, 0x00}, {0x00, 0xAA, 0x00}, {0xAA, 0x00, 0x00}, {0xAA, 0x55, 0x00}}};

constexpr std::size_t pixelOffset(int x, int y) {
  return kBankOffset * static_cast<std::size_t>(y % 2) + kBytesPerLine * static_cast<std::size_t>(y / 2) +
         static_cast<std::size_t>(x / 4);
}
constexpr int pixelShift(int x) { return 6 - 2 * (x % 4); }

constexpr int pixelAt(const VideoMemory& vram, int x, int y) {
  return (vram[pixelOffset(x, y)] >> pixelShift(x)) & 3;
}
constexpr void setPixel(VideoMemory& vram, int x, int y, int colour) {
  auto& byte = vram[pixelOffset(x, y)];
  const int shift = pixelShift(x);
  byte = static_cast<std::uint8_t>((byte & ~(3 << shift)) | ((colour & 3) << shift));
}

// Everything the window shows, copied whole per frame.
struct Frame {
  ScreenMode mode = ScreenMode::Text;
  VideoMemory vram{};
  // Character screen of the text mode: kTextRows rows of kTextColumnsMax bytes (code page 437), of which the
  // first textWidth columns are shown.
  std::array<std::uint8_t, kTextRows * kTextColumnsMax> chars{};
  int textWidth = 80;
  // Text-mode cursor (row and column from 1).
  int cursorRow = 1;
  int cursorColumn = 1;
  bool cursorVisible = true;
  std::uint64_t version = 0;
  friend bool operator==(const Frame&, const Frame&) = default;
};

// The screen of a new display: video memory cleared, the character screen blank.
inline Frame blankFrame() {
  Frame frame;
  frame.chars.fill(' ');
  return frame;
}

// Told of each state of the screen that an edit leaves, on the game thread while the lock is held: the window
// uses it to show states that the game replaces at the same instant.
class DisplayWatcher {
 public:
  virtual void stateMade(const Frame& frame) noexcept = 0;

 protected:
  ~DisplayWatcher() = default;
};

// The shared screen. Only the game thread writes, always through edit(), which holds the lock and bumps the
// change counter; the game thread may read its own screen through state() without the lock. Other threads copy
// it with copyTo().
class Display {
 public:
  // `watcher`, if any, is told of every state an edit leaves; it must outlive the display's last edit.
  explicit Display(DisplayWatcher* watcher = nullptr) : frame_(blankFrame()), watcher_(watcher) {}

  template <class F>
  decltype(auto) edit(F&& change) {
    std::lock_guard lock(mutex_);
    frame_.version = version_.fetch_add(1, std::memory_order_relaxed) + 1;
    const Told told{*this};
    return change(frame_);
  }

  const Frame& state() const { return frame_; }

  // The screen as a snapshot keeps it (on the game thread, like state()): the frame as it stands, but for the
  // change counter (0), which is the display's own and never goes back.
  Frame snapshot() const {
    Frame saved = frame_;
    saved.version = 0;
    return saved;
  }
  // Puts a saved screen back, as an edit: the change counter moves on, so that a reader shows it.
  void restore(const Frame& saved) {
    edit([&saved](Frame& f) {
      const std::uint64_t counter = f.version;
      f = saved;
      f.version = counter;
    });
  }

  // Whether a watcher is told of the states edits leave: without one, a drawing may be made in fewer edits.
  bool watched() const { return watcher_ != nullptr; }
  // The game thread's parsed command strings (not state of the run, like the lock and the counter).
  DrawStringCache& drawStrings() { return drawStrings_; }

  // The change counter: it moves with every edit, so a reader can skip a screen it has already shown.
  std::uint64_t version() const { return version_.load(std::memory_order_relaxed); }

  void copyTo(Frame& out) const {
    std::lock_guard lock(mutex_);
    out = frame_;
  }

 private:
  // The lock, the change counter and the watcher serve the threads that share the screen and the window that
  // shows it, and the parsed command strings the game thread's drawing; only the frame is state of the run, and
  // only it is in a snapshot.
  mutable std::mutex mutex_;
  Frame frame_;
  DrawStringCache drawStrings_;
  std::atomic<std::uint64_t> version_{0};
  DisplayWatcher* const watcher_;

  // Tells the watcher once the edit's change has been made, before the lock is let go.
  struct Told {
    Display& display;
    ~Told() {
      if (display.watcher_ != nullptr) display.watcher_->stateMade(display.frame_);
    }
  };
};

}  // namespace leaper::video
