// What the storages read of a stored run and game, in one order for both: the columns a query selects (of runs;
// of games as g with runs as r) and the run or game made of a row of them. A row gives text(i), real(i) and
// integer(i) of its columns.
#pragma once

#include <string>
#include <string_view>

#include "board/storage.hpp"

namespace leaper::board {

constexpr std::string_view kRunColumns = "recording, display_name, received_at, day, seed";

template <typename Row>
StoredRun runOf(const std::string& id, const Row& row) {
  StoredRun run;
  run.id = id;
  run.recording = row.text(0);
  run.displayName = row.text(1);
  run.receivedAt = row.integer(2);
  run.day = row.text(3);
  run.seed = static_cast<int>(row.integer(4));
  return run;
}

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
