// A private PostgreSQL server for a test or a benchmark, of Debian's postgresql package: made by initdb in a
// scratch folder of its own and listening only on a Unix socket in that folder (no TCP at all). A small shell
// keeps it: it starts the server, restarts it after an immediate stop when asked (as a crash leaves a server),
// and, once its standard input ends, stops the server and removes the folder. The input is a socket that only
// this process holds open, so it ends however this process ends (even killed), and nothing is left behind.
//
// The server will not run as root. As root (as CI runs) its programs run as the unprivileged user nobody, the
// folder being given to nobody; they keep one capability, to pass through folders closed to others, since the
// temporary folder's parents may be root's own (CI's are mode 0700). As anyone else they run as that user.
#pragma once

#include <fcntl.h>
#include <libpq-fe.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace leaper::board::testing {

// The folder of the newest PostgreSQL server installed (Debian keeps each version's programs in
// /usr/lib/postgresql/N/bin); empty when there is none.
inline std::filesystem::path postgresPrograms() {
  std::filesystem::path best;
  int bestVersion = -1;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ignored)) {
    const auto bin = entry.path() / "bin";
    const int version = std::atoi(entry.path().filename().c_str());
    if (version > bestVersion && std::filesystem::exists(bin / "initdb", ignored) &&
        std::filesystem::exists(bin / "postgres", ignored)) {
      best = bin;
      bestVersion = version;
    }
  }
  return best;
}

inline constexpr const char* kNoPostgres =
    "the PostgreSQL cases need Debian's postgresql package (apt-get install postgresql libpq-dev, or make "
    "test-deps)";

class PostgresServer {
 public:
  // Starts the server (within a minute) or throws std::runtime_error; the server's log is then on standard error.
  PostgresServer() {
    const auto programs = postgresPrograms();
    if (programs.empty()) throw std::runtime_error(kNoPostgres);
    std::string pattern = (std::filesystem::temp_directory_path() / "leaper-postgres-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(), "no scratch folder for PostgreSQL");
    folder_ = pattern;

    std::vector<std::string> argv{"/bin/sh", "-c", kKeeper, "postgres-keeper", folder_.string(), programs.string()};
    if (::geteuid() == 0) {
      passwd user{};
      passwd* found = nullptr;
      char buffer[1024];
      if (::getpwnam_r("nobody", &user, buffer, sizeof buffer, &found) != 0 || !found ||
          ::chown(folder_.c_str(), user.pw_uid, user.pw_gid) != 0) {
        removeFolder();
        throw std::runtime_error("PostgreSQL will not run as root, and there is no user nobody to run it as");
      }
      argv.insert(argv.end(), {"setpriv", "--reuid=" + std::to_string(user.pw_uid),
                               "--regid=" + std::to_string(user.pw_gid), "--clear-groups",
                               "--inh-caps=+dac_read_search", "--ambient-caps=+dac_read_search", "--"});
    }
    // A socket pair, both of whose ends close on exec: the keeper is given its end as its standard input and
    // output, and no other child of this process (a board, another server's keeper) holds either, so the
    // keeper's input ends only with this process. A socket, not a pipe, so that a word to a keeper that is gone is
    // an error, not a SIGPIPE.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
      removeFolder();
      throw std::system_error(errno, std::generic_category(), "no socket for PostgreSQL's keeper");
    }
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    const int spawned = posix_spawn(&keeper_, "/bin/sh", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    keeperSocket_ = ends[0];
    if (spawned != 0) {
      keeper_ = -1;
      stop();
      throw std::system_error(spawned, std::generic_category(), "cannot start PostgreSQL's keeper");
    }
    waitUntilServing();
  }

  ~PostgresServer() { stop(); }
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // libpq's connection string of the server's database.
  std::string conninfo() const {
    std::string quoted;
    for (const char c : folder_.string()) {
      if (c == '\'' || c == '\\') quoted += '\\';
      quoted += c;
    }
    return "host='" + quoted + "' user=board dbname=postgres";
  }

  // An immediate stop, which leaves the server's files as a crash does (no checkpoint, connections cut), and a
  // start that recovers them; returns once the server accepts connections again.
  void crashAndRestart() {
    if (::send(keeperSocket_, "crash\n", 6, MSG_NOSIGNAL) != 6) throw std::runtime_error("PostgreSQL's keeper is gone");
    // The keeper says when the old server has ended, so that the wait below is for the new one.
    char line[16];
    pollfd p{keeperSocket_, POLLIN, 0};
    if (::poll(&p, 1, 60000) <= 0 || ::read(keeperSocket_, line, sizeof line) <= 0)
      throw std::runtime_error("PostgreSQL did not stop");
    waitUntilServing();
  }

  // Stops the server and removes its folder; waits for both.
  void stop() {
    if (keeperSocket_ >= 0) ::close(keeperSocket_);
    keeperSocket_ = -1;
    int status = 0;
    while (keeper_ > 0 && ::waitpid(keeper_, &status, 0) < 0 && errno == EINTR) {
    }
    keeper_ = -1;
    removeFolder();  // gone already, unless the keeper failed before its end
  }

 private:
  // $1 the folder, $2 the server's programs; the rest, how they are run (as another user, or empty).
  static constexpr const char* kKeeper = R"sh(
folder=$1; programs=$2; shift 2
fail() { cat "$folder"/*.log >&2; rm -rf -- "$folder"; exit 1; }
serve() {
  "$@" "$programs/postgres" -D "$folder/data" -k "$folder" -c listen_addresses= -c shared_buffers=32MB \
    -c max_connections=200 </dev/null >>"$folder/server.log" 2>&1 &
  server=$!
}
"$@" "$programs/initdb" -D "$folder/data" -U board -A trust -E UTF8 --no-locale --no-sync \
  </dev/null >"$folder/initdb.log" 2>&1 || fail
serve "$@"
while read -r command; do
  kill -QUIT "$server"; wait "$server"; echo stopped; serve "$@"
done
kill -INT "$server" 2>/dev/null; wait "$server" || cat "$folder/server.log" >&2
rm -rf -- "$folder"
)sh";

  void waitUntilServing() {
    const std::string ping = conninfo() + " connect_timeout=5";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (PQping(ping.c_str()) != PQPING_OK) {
      int status = 0;
      const bool ended = ::waitpid(keeper_, &status, WNOHANG) == keeper_;
      if (ended || std::chrono::steady_clock::now() > deadline) {
        if (ended) keeper_ = -1;
        stop();
        throw std::runtime_error("the private PostgreSQL server did not start (its log is above)");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  void removeFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::filesystem::path folder_;
  pid_t keeper_ = -1;
  int keeperSocket_ = -1;
};

}  // namespace leaper::board::testing
