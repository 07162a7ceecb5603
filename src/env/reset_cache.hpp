// The game as a reset leaves it, at its first control read, for each of the 3,600 games: it is the same for every
// seed of a game (given the skill and speed), so a reset of a game met before restores it instead of setting the
// game up and laying out its lanes again. Filled as games are met; an entry once made is never changed, so the
// environments of a pool, on their several threads, share one.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "env/environment.hpp"

namespace leaper::env {

class ResetCache {
 public:
  struct Entry {
    RunSnapshot run;
    game::TickEntry entry;
    bool terminated;
  };

  ResetCache(int skill, int speed) : skill_(skill), speed_(speed) {}
  ~ResetCache();
  ResetCache(const ResetCache&) = delete;
  ResetCache& operator=(const ResetCache&) = delete;

  int skill() const { return skill_; }
  int speed() const { return speed_; }
  // The game's entry, or nullptr when it has not been met.
  const Entry* find(std::uint64_t game) const { return slots_[game % kGames].load(std::memory_order_acquire); }
  // Keeps the entry for the game unless another thread kept one first (the same game, so either will do).
  void offer(std::uint64_t game, const Entry& entry);

 private:
  int skill_;
  int speed_;
  std::array<std::atomic<const Entry*>, kGames> slots_{};
};

}  // namespace leaper::env
