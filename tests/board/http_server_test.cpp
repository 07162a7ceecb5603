// The board over HTTP, a real server on 127.0.0.1 on a port of its own: runs sent, replayed, stored and listed;
// every kind of bad request refused plainly while the board goes on serving; the headers a public site sends.
// The server's threads meet the test's, hence CrossThread.
#include <gtest/gtest.h>
#include <httplib.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "board/board_options.hpp"
#include "board/board_service.hpp"
#include "board/http_server.hpp"
#include "board/recorded_run.hpp"
#include "board/sqlite_storage.hpp"
#include "support/scratch_directory.hpp"

namespace leaper::board {
namespace {

using namespace std::chrono_literals;
using testing::gameScript;
using testing::recordRun;

// The recording is made on the first call and then shared, since playing a whole scripted game for
// each test would be slow. The clock of 12:00:03.00 fixes the seed: minutes times 100 plus
// seconds, 0 * 100 + 3 = 3, which the first test looks for in the answer.
const testing::RecordedRun& oneGame() {
  static const auto run = recordRun(gameScript(1, "ANN"), machine::TimeOfDay{12, 0, 3, 0});
  return run;
}

// The cast drops any fraction, so 120.0F gives "120", the form in which the JSON shows a score.
std::string scoreText(float score) { return std::to_string(static_cast<long long>(score)); }

// The JSON value of "key" at its first place in the text (a number or a string with its quotes).
std::string jsonValue(const std::string& json, const std::string& key) {
  // `at` is the opening quote of the key, so the value starts key.size() + 3 further on, past two
  // quotes and a colon: 5 characters for "id". A string value is returned with its quotes; any
  // other ends before the next comma, brace or bracket, so an empty array comes back as "[". A
  // missing key gives an empty string, which fails the comparisons rather than throwing.
  const auto at = json.find("\"" + key + "\":");
  if (at == std::string::npos) return {};
  const auto start = at + key.size() + 3;
  const auto end = json[start] == '"' ? json.find('"', start + 1) + 1 : json.find_first_of(",}]", start);
  return json.substr(start, end - start);
}

// Each test calls start() itself, with the limits it is about, before it uses client() or post();
// until then there is no server and port_ is 0.
class BoardHttpCrossThread : public ::testing::Test {
 protected:
  // The parts are built from the bottom up, since the service works on the storage and the replay
  // pool, and the server on the service. Tests may pass 0 workers and 0 queue places to have a
  // pool that can take no run.
  void start(HttpLimits limits = {}, std::size_t workers = 2, std::size_t queue = 8) {
    storage_ = std::make_unique<SqliteStorage>(folder_ / "board.sqlite");
    replays_ = std::make_unique<ReplayPool>(workers, queue, ReplayLimits{});
    // The service's clock stands still, so the day in the answers is the same whenever the test
    // runs.
    service_ = std::make_unique<BoardService>(*storage_, *replays_, [] {
      return std::chrono::system_clock::time_point(std::chrono::seconds(1714564800));  // 2024-05-01 12:00 UTC
    });
    std::map<std::string, PageFile> page{{"/", {"text/html; charset=utf-8", "<p>the page</p>"}},
                                         {"/index.html", {"text/html; charset=utf-8", "<p>the page</p>"}}};
    server_ = std::make_unique<HttpServer>(*service_, limits, page);
    // Port 0 lets the system choose a free port, so tests running side by side do not collide;
    // bind() returns the one chosen, and clients need it.
    port_ = server_->bind("127.0.0.1", 0);
    server_->start();
  }
  // Torn down in the reverse order of start(), the server first, so that no request is still using
  // the service, the pool or the storage when they go. The scratch folder outlives them all, as
  // the database file lies in it.
  void TearDown() override {
    server_.reset();
    service_.reset();
    replays_.reset();
    storage_.reset();
  }
  // A new client for each call means a new connection for each request. The read timeout turns a
  // server that never answers into an empty result, which the tests' ASSERT_TRUE reports, instead
  // of a test that hangs.
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port_);
    c.set_read_timeout(10, 0);
    return c;
  }
  // `query` goes into the path as it stands, so it must bring its own question mark and be
  // percent-encoded already.
  httplib::Result post(const std::string& body, const std::string& query = "") const {
    return client().Post(("/runs" + query).c_str(), body, "text/plain");
  }

  leaper::testing::ScratchFolder folder_{"leaper-board-http-"};
  std::unique_ptr<SqliteStorage> storage_;
  std::unique_ptr<ReplayPool> replays_;
  std::unique_ptr<BoardService> service_;
  std::unique_ptr<HttpServer> server_;
  int port_ = 0;
};

TEST_F(BoardHttpCrossThread, ARunSentIsReplayedStoredListedAndSentBackAndTheSameRunAgainHasTheSameId) {
  start();
  const auto& run = oneGame();
  const auto created = post(run.recording, "?name=Zed");
  ASSERT_TRUE(created);
  ASSERT_EQ(created->status, 201) << created->body;
  EXPECT_EQ(created->get_header_value("Content-Type"), "application/json");
  const std::string id = jsonValue(created->body, "id");
  // 32 characters of id and the two quotes that jsonValue() keeps.
  ASSERT_EQ(id.size(), 34U) << created->body;
  EXPECT_EQ(jsonValue(created->body, "score"), scoreText(run.games[0].score));
  EXPECT_EQ(jsonValue(created->body, "name"), "\"ANN\"") << "the name typed in the game, not the display name";
  EXPECT_EQ(jsonValue(created->body, "seed"), "3");
  EXPECT_EQ(jsonValue(created->body, "day"), "\"2024-05-01\"");

  // Sent without a display name this time: the id stays the same, and the status is 200 instead of
  // 201 because nothing new was stored.
  const auto again = post(run.recording);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
  EXPECT_EQ(jsonValue(again->body, "id"), id);

  // The path takes the id without its JSON quotes.
  const std::string bare = id.substr(1, 32);
  const auto recording = client().Get(("/runs/" + bare).c_str());
  ASSERT_TRUE(recording);
  EXPECT_EQ(recording->status, 200);
  EXPECT_EQ(recording->body, run.recording);

  const auto top = client().Get("/top?skill=1&n=5");
  ASSERT_TRUE(top);
  EXPECT_EQ(top->status, 200);
  EXPECT_EQ(jsonValue(top->body, "run"), id);
  EXPECT_EQ(jsonValue(top->body, "score"), scoreText(run.games[0].score));
  EXPECT_EQ(jsonValue(top->body, "rank"), "1");
  const auto other = client().Get("/top?skill=2");
  ASSERT_TRUE(other);
  // The game was played at skill 1, so the list for skill 2 is empty, and jsonValue() stops at its
  // closing bracket.
  EXPECT_EQ(jsonValue(other->body, "games"), "[") << other->body;

  const auto page = client().Get("/board");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("<td>ANN</td>"), std::string::npos);
  EXPECT_NE(page->body.find("/runs/" + bare), std::string::npos);
}

TEST_F(BoardHttpCrossThread, TheDisplayNameStandsForAnUntypedNameCleanedAndEscapedWhereShown) {
  start();
  // Sent at the game-over screen, before a name was typed.
  const auto& full = oneGame().recording;
  std::string prefix;
  // Looks for the shortest accepted prefix from the middle on: the game has ended there, but the
  // name's keys are not in it yet. Starting halfway saves many replays, each of which plays from
  // the beginning. After the first try `n` moves from line end to line end, so later cuts hold
  // whole lines.
  for (std::size_t n = full.size() / 2; n < full.size(); n = full.find('\n', n) + 1)
    if (replayRun(full.substr(0, n)).accepted()) {
      prefix = full.substr(0, n);
      break;
    }
  ASSERT_FALSE(prefix.empty());
  // Decoded, the name is "<b>", two spaces, "Zed", a control character and "</b>". Cleaning joins
  // the spaces and drops the control character but keeps the angle brackets; those are escaped
  // only where the name goes into HTML.
  const auto created = post(prefix, "?name=%3Cb%3E%20%20Zed%01%3C%2Fb%3E");
  ASSERT_TRUE(created);
  ASSERT_EQ(created->status, 201) << created->body;
  EXPECT_EQ(jsonValue(created->body, "name"), "\"<b> Zed</b>\"");
  const auto page = client().Get("/board");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("<td>&lt;b&gt; Zed&lt;/b&gt;</td>"), std::string::npos) << page->body;
  EXPECT_EQ(page->body.find("<b>"), std::string::npos);
}

TEST_F(BoardHttpCrossThread, BadRequestsOfEveryKindAreRefusedPlainlyAndTheBoardGoesOnServing) {
  HttpLimits limits;
  // Small enough to make the oversized body cheap to send, yet it must still hold a whole good
  // recording, which the end of this test posts.
  limits.maxBody = 64 * 1024;
  start(limits);
  const auto& run = oneGame();
  std::string edited = run.recording;
  // An input of another kind where the game reads a key: another key would only be another play of the game.
  edited.replace(edited.find("key 0 72"), 8, "clock 00:00:00.00");
  // Requests are kept as functions so that each is sent inside its own trace in the loop below.
  // The truncated run is cut just after a line end, so it is refused for holding no finished game
  // and not for an unreadable line.
  const struct {
    const char* name;
    std::function<httplib::Result()> request;
    int status;
    const char* says;
  } cases[] = {
      {"garbage", [&] { return post("GIF89a\x01\x02"); }, 422, "the run is refused: recording:1: not a recording"},
      {"edited", [&] { return post(edited); }, 422, "the program asked for"},
      {"truncated", [&] { return post(run.recording.substr(0, run.recording.find('\n', 300) + 1)); }, 422, "no game reached its end"},
      {"oversized", [&] { return post(std::string(limits.maxBody + 1, 'x')); }, 413, ""},
      {"bad skill", [&] { return client().Get("/top?skill=9"); }, 400, "skill is a number from 1 to 4"},
      {"bad count", [&] { return client().Get("/top?n=1000"); }, 400, "n is a whole number from 1 to 100"},
      {"no such run", [&] { return client().Get("/runs/00000000000000000000000000000000"); }, 404, "no such run"},
      {"not an id", [&] { return client().Get("/runs/not-a-run-id"); }, 404, "no such run"},
      {"a path out of the runs", [&] { return client().Get("/runs/..%2f..%2fetc%2fpasswd"); }, 404, "not found"},
      {"a path out", [&] { return client().Get("/../CMakeLists.txt"); }, 404, ""},
      {"a file not in the page", [&] { return client().Get("/board.sqlite"); }, 404, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto res = c.request();
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, c.status) << res->body;
    EXPECT_NE(res->body.find(c.says), std::string::npos) << res->body;
    // The headers are checked on refusals too, as error answers could easily be sent by a path
    // that leaves them out.
    EXPECT_NE(res->get_header_value("Content-Security-Policy").find("frame-ancestors 'none'"), std::string::npos);
    EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(res->get_header_value("X-Frame-Options"), "DENY");
  }
  const auto page = client().Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->body, "<p>the page</p>");
  EXPECT_EQ(page->get_header_value("X-Content-Type-Options"), "nosniff");
  // The 201, not 200, also shows that none of the refused variants was stored as this run.
  const auto created = post(run.recording);
  ASSERT_TRUE(created);
  EXPECT_EQ(created->status, 201) << "the board still takes a good run";
}

TEST_F(BoardHttpCrossThread, HeadersLargerThanTheLimitAreRefused) {
  HttpLimits limits;
  limits.maxHeaderBytes = 4096;
  start(limits);
  // Each header alone is under the 4096 bytes, but together they pass 6000, so it is their sum
  // that is refused.
  httplib::Headers big{{"X-One", std::string(3000, 'a')}, {"X-Two", std::string(3000, 'b')}};
  const auto res = client().Get("/top", big);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 431);
  const auto small = client().Get("/top");
  ASSERT_TRUE(small);
  EXPECT_EQ(small->status, 200);
}

TEST_F(BoardHttpCrossThread, AFloodFromOneAddressIsToldToSlowDown) {
  HttpLimits limits;
  // At this rate one request refills in 1000 s, so nothing refills during the test and exactly the
  // burst of 3 passes.
  limits.requestsPerSecond = 0.001;
  limits.requestBurst = 3;
  start(limits);
  for (int i = 0; i < 3; ++i) {
    const auto res = client().Get("/top");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << i;
  }
  const auto refused = client().Get("/top");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 429);
  EXPECT_GE(std::stoi(refused->get_header_value("Retry-After")), 1);
  // A POST draws on the same allowance as the GETs before it, since they come from one address.
  const auto post = client().Post("/runs", oneGame().recording, "text/plain");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 429) << "the body is not replayed";
}

TEST_F(BoardHttpCrossThread, AFullReplayQueueIsAnsweredWithRetryAfter) {
  // With no workers and no queue places, the first run already finds the pool full, without any
  // race to fill it.
  start({}, 0, 0);
  const auto res = post(oneGame().recording);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 503);
  EXPECT_EQ(res->get_header_value("Retry-After"), "1");
}

TEST_F(BoardHttpCrossThread, AClientThatSendsItsRequestTooSlowlyIsCutOff) {
  HttpLimits limits;
  limits.requestTime = 400ms;
  start(limits);
  // A bare socket, because the HTTP client would send the whole body at once.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port_));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string head = "POST /runs HTTP/1.1\r\nHost: b\r\nContent-Length: 100\r\n\r\n";
  // MSG_NOSIGNAL makes a send on a closed connection return an error; without it SIGPIPE would end
  // the whole test program.
  ASSERT_EQ(::send(fd, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
  // A byte every 100 ms: the body would take 10 s; the board closes the connection long before.
  int sent = 0;
  const auto began = std::chrono::steady_clock::now();
  for (; sent < 100; ++sent) {
    std::this_thread::sleep_for(100ms);
    if (::send(fd, "x", 1, MSG_NOSIGNAL) != 1) break;
    char answer[512];
    // Zero means that the board closed its end. With nothing to read yet the call returns -1 at
    // once and the loop goes on; bytes of an answer are read and ignored.
    if (::recv(fd, answer, sizeof answer, MSG_DONTWAIT) == 0) break;
  }
  ::close(fd);
  // The limit of 400 ms should stop it after a handful of bytes; 50 bytes, some 5 s, leaves room
  // for a slow machine.
  EXPECT_LT(sent, 50) << "the slow request was never cut off";
  EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
  const auto res = client().Get("/top");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

TEST(BoardPage, OnlyThePagesOwnKindsOfFileDirectlyInItsFolderAreServedAndIndexIsTheRoot) {
  leaper::testing::ScratchFolder folder("leaper-board-page-");
  // Beside files to be served stand build files of other kinds, and two .js files whose names,
  // with a space or a leading dot, keep them out.
  for (const char* name : {"index.html", "game.wasm", "game.js", "icon-32.png", "CMakeCache.txt", "Makefile",
                           "x y.js", ".hidden.js"})
    leaper::testing::putFileBytes(folder / name, std::string("bytes of ") + name);
  std::filesystem::create_directory(folder / "CMakeFiles");
  // A kind of file that would be served, but one folder down.
  leaper::testing::putFileBytes(folder / "CMakeFiles" / "inner.js", "inner");
  const auto page = loadPage(folder.path());
  std::vector<std::string> paths;
  for (const auto& [path, file] : page) paths.push_back(path);
  EXPECT_EQ(paths, (std::vector<std::string>{"/", "/game.js", "/game.wasm", "/icon-32.png", "/index.html"}));
  EXPECT_EQ(page.at("/").bytes, "bytes of index.html");
  EXPECT_EQ(page.at("/game.wasm").contentType, "application/wasm");
  EXPECT_THROW(loadPage(folder / "missing"), std::runtime_error);
}

TEST(BoardOptions, ListenOnTheLoopbackAddressUnlessToldOtherwise) {
  // Starts at a value that is not expected, so the 2 checked at the end must come from
  // readBoardOptions().
  int status = -1;
  const auto plain = readBoardOptions({}, status);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->address, "127.0.0.1");
  EXPECT_EQ(plain->port, 8090);
  // Zero is a valid value for both: a port the system chooses, and a rate without limit.
  const auto told = readBoardOptions({"--listen", "::1", "--port", "0", "--rate", "0"}, status);
  ASSERT_TRUE(told);
  EXPECT_EQ(told->address, "::1");
  EXPECT_EQ(told->port, 0);
  EXPECT_EQ(told->http.requestsPerSecond, 0);
  // Ports end at 65535, so 70000 gives no options and sets the exit status.
  EXPECT_FALSE(readBoardOptions({"--port", "70000"}, status));
  EXPECT_EQ(status, 2);
}

}  // namespace
}  // namespace leaper::board
