// The leaper-board program itself: a recording made by the Linux game is accepted with the score the game printed
// for it; a board killed at any moment of a load has every run it acknowledged when it starts again on the same
// storage (a SQLite file, or a PostgreSQL database); SIGTERM ends it cleanly. The load's client threads meet, hence
// CrossThread.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/board_process.hpp"
#include "board/recorded_run.hpp"
#include "board/storage_backends.hpp"
#include "support/binary_run.hpp"

namespace leaper::board {
namespace {

using testing::BoardProcess;

class BoardProgram : public leaper::testing::BinaryRun {};

TEST_F(BoardProgram, ARecordingMadeOnLinuxIsAcceptedWithTheScoreTheGamePrinted) {
  writeFile("game.txt", testing::gameScript(2, "ANN"));
  const auto recorded = run("--headless --script game.txt --clock 03:04:05.06 --record game.rec");
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  const auto played = run("--headless --playback game.rec");
  ASSERT_EQ(played.status, 0) << played.err;
  ASSERT_EQ(played.out.rfind("game 1: score ", 0), 0U) << played.out;
  const std::string printed = played.out.substr(14, played.out.find('\n') - 14);

  BoardProcess board({"--database", (dir_ / "board.sqlite").string()});
  ASSERT_GT(board.port(), 0);
  httplib::Client client("127.0.0.1", board.port());
  const auto res = client.Post("/runs", contents("game.rec"), "text/plain");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 201) << res->body;
  EXPECT_NE(res->body.find("\"score\":" + printed + ","), std::string::npos) << res->body;
  EXPECT_NE(res->body.find("\"name\":\"ANN\""), std::string::npos) << res->body;
  EXPECT_EQ(board.stop(SIGTERM), 0) << "SIGTERM ends the board by itself";
}

class BoardProgramCrossThread : public ::testing::TestWithParam<testing::StorageBackend> {};

TEST_P(BoardProgramCrossThread, AKilledBoardHasEveryRunItAcknowledgedWhenItStartsAgain) {
  leaper::testing::ScratchFolder folder("leaper-board-kill-");
  const auto place = GetParam().place(folder.path());
  if (!place) GTEST_SKIP() << GetParam().skipReason;
  const auto arguments = [&](std::vector<std::string> more) {
    auto all = place->boardArguments();
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // Runs that differ by their clock: each its own recording, made here in a few milliseconds.
  std::vector<std::string> runs;
  for (int i = 0; i < 400; ++i)
    runs.push_back(testing::recordRun(testing::gameScript(1, ""), machine::TimeOfDay{0, i / 60, i % 60, 0}).recording);

  std::mutex lock;
  std::vector<std::string> acknowledged;  // the ids of the runs answered 201
  {
    BoardProcess board(arguments({"--rate", "0", "--workers", "4"}));
    ASSERT_GT(board.port(), 0);
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 4; ++c)
      clients.emplace_back([&] {
        httplib::Client client("127.0.0.1", board.port());
        client.set_read_timeout(10, 0);
        for (std::size_t i; (i = next++) < runs.size();) {
          const auto res = client.Post("/runs", runs[i], "text/plain");
          if (!res) break;  // the board is gone
          if (res->status == 201) {
            const std::lock_guard guard(lock);
            acknowledged.push_back(res->body.substr(7, 32));
          }
        }
      });
    // The board is killed in the middle of the load: after some runs were acknowledged, long before all were.
    for (int i = 0; i < 2000; ++i) {
      {
        const std::lock_guard guard(lock);
        if (acknowledged.size() >= 100) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(board.stop(SIGKILL), 128 + SIGKILL);
    for (auto& t : clients) t.join();
  }
  ASSERT_GE(acknowledged.size(), 100U);
  ASSERT_LT(acknowledged.size(), runs.size()) << "the board was killed only after the load";

  BoardProcess again(arguments({"--rate", "0"}));
  ASSERT_GT(again.port(), 0) << "the board starts again on the same storage without help";
  httplib::Client client("127.0.0.1", again.port());
  for (const auto& id : acknowledged) {
    const auto res = client.Get(("/runs/" + id).c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << id;
  }
  EXPECT_EQ(again.stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, BoardProgramCrossThread, ::testing::ValuesIn(testing::storageBackends()),
                         testing::BackendName());

}  // namespace
}  // namespace leaper::board
