// The board's options, on the command-line library.
#include "board/board_options.hpp"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace leaper::board {

std::optional<BoardOptions> readBoardOptions(const std::vector<std::string>& arguments, int& status) {
  BoardOptions o;
  CLI::App app("leaper-board: a score board that takes recordings of Leaper runs and checks each by playing it "
               "back",
               "leaper-board");
  app.set_version_flag("--version", std::string("leaper-board ") + std::string(programVersion()));
  app.add_option("--listen", o.address, "The address to listen on (default 127.0.0.1, this machine only)");
  app.add_option("--port", o.port, "The port (default 8090; 0: any free port)")->check(CLI::Range(0, 65535));
  auto* dataDir =
      app.add_option("--data-dir", o.dataDir, "The folder of the database (default: the player's data folder)");
  auto* database =
      app.add_option("--database", o.database, "The database file (default: leaper-board.sqlite in the data folder)");
  // The string is libpq's; a password belongs in a password file or PGPASSWORD, not on a command line that others
  // on the machine can read. Its value is never printed.
  std::string postgres;
  auto* postgresOption =
      app.add_option("--postgres", postgres,
                     "Store in this PostgreSQL database instead (a libpq connection string or URI; \"\": libpq's "
                     "PG* variables), which several boards may share")
          ->excludes(dataDir)
          ->excludes(database);
  app.add_option("--postgres-connections", o.postgresConnections,
                 "Connections to PostgreSQL at most (default 16)")
      ->check(CLI::Range(1, 1000))
      ->needs(postgresOption);
  app.add_option("--page", o.page, "A folder with the page's build, served beside the board");
  app.add_option("--workers", o.workers, "Replay workers (default: one a processor)");
  app.add_option("--replay-queue", o.replayQueue, "Replays that may wait for a worker (default: 16 a worker)");
  int minutes = 360;
  app.add_option("--max-minutes", minutes, "The longest run accepted, in minutes of play (default 360)")
      ->check(CLI::Range(1, 24 * 60));
  long long cpu = o.replay.cpuTime.count();
  app.add_option("--replay-ms", cpu, "The most processor time one replay may take, in ms (default 2000)")
      ->check(CLI::Range(10LL, 600000LL));
  app.add_option("--rate", o.http.requestsPerSecond, "Requests a second from one address (default 20; 0: no limit)")
      ->check(CLI::Range(0.0, 1e9));
  app.add_option("--burst", o.http.requestBurst, "Requests in a burst from one address (default 40)")
      ->check(CLI::Range(1.0, 1e9));
  app.add_option("--connections", o.http.connectionThreads, "Connections served at once (default 64)")
      ->check(CLI::Range(1, 4096));
  try {
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    // Help and the version end well; a bad line is said (by exit) and ends with status 2, as the game's does.
    status = app.exit(e) == 0 ? 0 : 2;
    return std::nullopt;
  }
  if (postgresOption->count() > 0) o.postgres = postgres;
  o.replay.virtualLength = std::chrono::minutes(minutes);
  o.replay.cpuTime = std::chrono::milliseconds(cpu);
  return o;
}

}  // namespace leaper::board
