// The observations made from the screen memory and the game's state: colour indices, the game's four colours
// as an RGB picture, and the state vector.
#pragma once

#include <cstdint>
#include <span>

#include "game/game_state.hpp"
#include "machine/video/video_memory.hpp"

namespace leaper::env {

// The state vector: frog row, frog x, countdown, lives, level, homes filled, score.
inline constexpr std::size_t kStateSize = 7;
// The game's variables: the state vector, the five home bays (1 filled), and each lane's 32 words of 8 pixels
// as the lane scroller moves them (lane 0, row 1, first; each word the colours it shows, bit c - 1 for colour c).
inline constexpr std::size_t kHomeBays = 5;
inline constexpr std::size_t kLanes = 11;
inline constexpr std::size_t kLaneWords = 32;
inline constexpr std::size_t kRamSize = kStateSize + kHomeBays + kLanes * kLaneWords;

inline constexpr std::size_t kScreenPixels = std::size_t{video::kScreenWidth} * video::kScreenHeight;

// 200 rows of 320 colour indices 0-3, top row first. `out` holds kScreenPixels bytes.
void screenIndices(const video::VideoMemory& vram, std::span<std::uint8_t> out);
// 200 rows of 320 pixels of red, green and blue in the game's palette. `out` holds 3 kScreenPixels bytes.
void rgbPicture(const video::VideoMemory& vram, std::span<std::uint8_t> out);
// Frog row, frog x, countdown, lives, level, homes filled, score, as 32-bit integers in the machine's order.
void stateVector(const game::GameState& g, std::span<std::uint8_t> out);
// The state vector, the home bays filled and the lanes' words (kRamSize 32-bit integers; see ObsType::Ram).
void ramVector(const video::VideoMemory& vram, const game::GameState& g, std::span<std::uint8_t> out);

}  // namespace leaper::env
