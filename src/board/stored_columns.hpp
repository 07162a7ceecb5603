// What the storages read of a stored game, in one order for both: the columns a query selects (games as g, runs
// as r) and the game made of a row of them. A row gives text(i), real(i) and integer(i) of its columns.
#pragma once

#include <string_view>

#include "board/storage.hpp"

namespace leaper::board {

constexpr std::string_view kGameColumns =
    "g.game_key, g.idx, g.score, g.skill, g.speed, g.level, g.length_ms, g.name, g.run_id, r.day, r.seed";

template <typename Row>
StoredGame gameOf(const Row& row) {
  StoredGame g;
  g.key = row.text(0);
  g.index = static_cast<int>(row.integer(1));
  g.score = row.real(2);
  g.skill = row.real(3);
  g.speed = row.real(4);
  g.level = static_cast<int>(row.integer(5));
  g.lengthMs = row.integer(6);
  g.name = row.text(7);
  g.runId = row.text(8);
  g.day = row.text(9);
  g.seed = static_cast<int>(row.integer(10));
  return g;
}

}  // namespace leaper::board
