// The lane scroller: rotates each lane's scan lines sideways in screen memory by whole 16-bit words, in place,
// so that everything drawn in a lane moves with it. Only the first 64 bytes (x 0-255) of scan lines 34-165 move.
#include "scroller/lane_scroller.hpp"

#include <cstddef>
#include <cstring>

#include "machine/machine.hpp"

namespace leaper::scroller {
namespace {

constexpr std::size_t kFirstLaneOffset = 17 * video::kBytesPerLine;  // scan line 34, the top of lane 0
constexpr std::size_t kLaneStride = 6 * video::kBytesPerLine;        // six scan lines of one bank
constexpr std::size_t kLinesPerBank = 6;
constexpr std::size_t kFieldBytes = 64;  // 256 pixels, 32 words
constexpr std::size_t kWordBytes = 2;

// One word towards larger x; the last word comes round to the front.
void rotateRight(std::uint8_t* line) {
  std::uint8_t last[kWordBytes];
  std::memcpy(last, line + kFieldBytes - kWordBytes, kWordBytes);
  std::memmove(line + kWordBytes, line, kFieldBytes - kWordBytes);
  std::memcpy(line, last, kWordBytes);
}

// One word towards smaller x; the first word goes round to the back.
void rotateLeft(std::uint8_t* line) {
  std::uint8_t first[kWordBytes];
  std::memcpy(first, line, kWordBytes);
  std::memmove(line, line + kWordBytes, kFieldBytes - kWordBytes);
  std::memcpy(line + kFieldBytes - kWordBytes, first, kWordBytes);
}

// |speed| passes over the six scan lines of one bank of a lane, each pass one word, top line first.
void scrollBank(std::uint8_t* top, int speed) {
  const int passes = speed < 0 ? -speed : speed;
  for (int pass = 0; pass < passes; ++pass) {
    for (std::size_t j = 0; j < kLinesPerBank; ++j) {
      std::uint8_t* line = top + j * video::kBytesPerLine;
      if (speed > 0) {
        rotateRight(line);
      } else {
        rotateLeft(line);
      }
    }
  }
}

}  // namespace

void scrollLanes(video::VideoMemory& vram) {
  for (std::size_t k = kSpeedTable.size(); k-- > 0;) {
    const int speed = kSpeedTable[k];
    if (speed == 0) continue;
    std::uint8_t* evenTop = vram.data() + kFirstLaneOffset + kLaneStride * k;
    scrollBank(evenTop, speed);
    scrollBank(evenTop + video::kBankOffset, speed);
  }
}

void scrollLanes(machine::Machine& m) {
  m.display.edit([](video::Frame& f) { scrollLanes(f.vram); });
}

}  // namespace leaper::scroller
