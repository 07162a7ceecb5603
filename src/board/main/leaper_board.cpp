// leaper-board: the score board's program. Opens the database (a SQLite file, or PostgreSQL), starts the replay
// workers and serves until SIGINT or SIGTERM, which let the runs in hand finish.
#include <signal.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/board_options.hpp"
#include "board/board_service.hpp"
#include "board/http_server.hpp"
#include "board/postgres_storage.hpp"
#include "board/replay_pool.hpp"
#include "board/sqlite_storage.hpp"
#include "platform/files/data_dir.hpp"

int main(int argc, char** argv) {
  using namespace leaper::board;
  int status = 0;
  const auto options = readBoardOptions(std::vector<std::string>(argv + 1, argv + argc), status);
  if (!options) return status;
  // The stop signals are taken by a thread of their own; every other thread has them blocked.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  try {
    std::unique_ptr<Storage> storage;
    std::string where;  // the database, as it is shown: never a password
    if (options->postgres) {
      storage = std::make_unique<PostgresStorage>(*options->postgres, options->postgresConnections);
      where = describePostgres(*options->postgres);
    } else {
      std::filesystem::path database = options->database;
      if (database.empty()) {
        const auto folder = options->dataDir.empty() ? leaper::platform::files::playerDataDir()
                                                     : std::optional<std::filesystem::path>(options->dataDir);
        if (!folder) {
          std::fprintf(stderr, "leaper-board: no data folder (HOME is not set): give --data-dir or --database\n");
          return 2;
        }
        std::filesystem::create_directories(*folder);
        database = *folder / "leaper-board.sqlite";
      }
      storage = std::make_unique<SqliteStorage>(database);
      where = database.string();
    }
    const std::size_t workers = options->workers ? options->workers : std::max(1U, std::thread::hardware_concurrency());
    ReplayPool replays(workers, options->replayQueue ? options->replayQueue : 16 * workers, options->replay);
    BoardService service(*storage, replays);
    HttpServer server(service, options->http, options->page.empty() ? std::map<std::string, PageFile>{}
                                                                    : loadPage(options->page));
    const int port = server.bind(options->address, options->port);
    std::printf("leaper-board: serving on http://%s:%d/ (database %s)\n",
                options->address.find(':') == std::string::npos ? options->address.c_str()
                                                                : ("[" + options->address + "]").c_str(),
                port, where.c_str());
    std::fflush(stdout);
    std::thread stopper([&] {
      int signal = 0;
      sigwait(&stops, &signal);
      server.stop();
    });
    server.serve();
    // Served to the end by a signal, or the listening socket failed: the stopper is woken either way.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "leaper-board: %s\n", e.what());
    return 1;
  }
}
