// The board's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "board/http_server.hpp"
#include "board/replay.hpp"

namespace leaper::board {

struct BoardOptions {
  std::string address = "127.0.0.1";
  int port = 8090;
  std::string database;  // the database file; empty: leaper-board.sqlite in the data folder
  std::string dataDir;   // empty: the player's data folder
  // A PostgreSQL database instead of the file (libpq's connection string or URI; may be empty: libpq's
  // environment and defaults); nullopt: SQLite.
  std::optional<std::string> postgres;
  std::size_t postgresConnections = 16;
  std::string page;      // the page's folder to serve beside the board; empty: none
  std::size_t workers = 0;      // replay workers; 0: one a processor
  std::size_t replayQueue = 0;  // replays that may wait; 0: 16 a worker
  ReplayLimits replay;
  HttpLimits http;
};

// Reads the command line; nullopt with `status` set when the program is to end at once (help, version: 0; a bad
// line: 2, said on standard error).
std::optional<BoardOptions> readBoardOptions(const std::vector<std::string>& arguments, int& status);

}  // namespace leaper::board
