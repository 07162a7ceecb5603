// Pixel blocks: a rectangle of the graphics screen captured into a block, and a block put back with one of five
// ways of combining it with what is there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace leaper::machine {
class Machine;
}

namespace leaper::video {

// How putBlock combines a block pixel p with the screen pixel s. The values are the codes callers pass.
enum class PutAction : int { Xor = -1, Set = 0, Reset = 1, Or = 2, And = 3 };

// A captured rectangle: word 0 the width in bits, word 1 the height, then byte-aligned packed rows
// (words little-endian), within a fixed capacity in bytes.
class PixelBlock {
 public:
  explicit PixelBlock(std::size_t capacityBytes = 48) : bytes_(capacityBytes, 0) {}
  std::size_t capacity() const { return bytes_.size(); }
  std::uint16_t word(std::size_t k) const {
    return static_cast<std::uint16_t>(bytes_[2 * k] | (bytes_[2 * k + 1] << 8));
  }
  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

void getBlock(machine::Machine& m, int x1, int y1, int x2, int y2, PixelBlock& block);
void putBlock(machine::Machine& m, int x, int y, const PixelBlock& block, PutAction action = PutAction::Xor);

}  // namespace leaper::video
