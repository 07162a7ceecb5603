// The board's storage, the same cases for every implementation: a run stored once, a game listed once however many
// runs hold it, the tables in order and chosen by skill, day and game, what is stored still there when the storage
// is opened again, and the same runs sent through several storages at once (as several boards share one table)
// stored once. Then PostgreSQL's own: a server that crashed and restarted is taken up again, a server that does not
// sync its log is refused, and a password in the connection string is never shown.
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "board/storage_backends.hpp"
#include "support/scratch_directory.hpp"

namespace leaper::board {
namespace {

StoredGame game(const std::string& key, int index, double score, double skill = 1) {
  StoredGame g;
  g.key = key;
  g.index = index;
  g.score = score;
  g.skill = skill;
  g.speed = 100;
  g.level = 2;
  g.lengthMs = 12345;
  g.name = "N" + key;
  return g;
}

StoredRun run(const std::string& id, std::vector<StoredGame> games, const std::string& day = "2024-05-01",
              int seed = 203) {
  StoredRun r;
  r.id = id;
  r.recording = "recording of " + id + std::string("\0\xff", 2);
  r.displayName = "display " + id;
  r.receivedAt = 1714521600;
  r.day = day;
  r.seed = seed;
  for (auto& g : games) {
    g.runId = id;
    g.day = day;
    g.seed = seed;
  }
  r.games = std::move(games);
  return r;
}

std::vector<std::string> keysOf(const std::vector<StoredGame>& games) {
  std::vector<std::string> keys;
  for (const auto& g : games) keys.push_back(g.key);
  return keys;
}

class BoardStorage : public ::testing::TestWithParam<testing::StorageBackend> {
 protected:
  void SetUp() override {
    place_ = GetParam().place(folder_.path());
    if (!place_) GTEST_SKIP() << GetParam().skipReason;
    storage_ = place_->open();
  }
  std::unique_ptr<Storage> reopen() {
    storage_.reset();
    return place_->open();
  }
  leaper::testing::ScratchFolder folder_{"leaper-board-storage-"};
  std::unique_ptr<testing::StoragePlace> place_;
  std::unique_ptr<Storage> storage_;
};

TEST_P(BoardStorage, StoresARunOnceAndGivesItBackWhole) {
  const StoredRun first = run("r1", {game("a", 1, 500), game("b", 2, 700)});
  EXPECT_TRUE(storage_->storeRun(first));
  StoredRun again = first;
  again.displayName = "someone else";
  EXPECT_FALSE(storage_->storeRun(again)) << "the same id is stored once";
  const auto found = storage_->findRun("r1");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->recording, first.recording);
  EXPECT_EQ(found->displayName, "display r1");
  EXPECT_EQ(found->day, "2024-05-01");
  EXPECT_EQ(found->seed, 203);
  ASSERT_EQ(found->games.size(), 2U);
  EXPECT_EQ(found->games[1].key, "b");
  EXPECT_EQ(found->games[1].score, 700);
  EXPECT_EQ(found->games[1].lengthMs, 12345);
  EXPECT_EQ(found->games[1].name, "Nb");
  EXPECT_FALSE(storage_->findRun("r2"));
}

TEST_P(BoardStorage, AGameHeldByTwoRunsIsListedOnceUnderTheFirst) {
  // A recording sent after the first game, then again after the second: the first game is in both.
  ASSERT_TRUE(storage_->storeRun(run("early", {game("g1", 1, 900)})));
  ASSERT_TRUE(storage_->storeRun(run("late", {game("g1", 1, 900), game("g2", 2, 400)})));
  const auto table = storage_->top(TableQuery{});
  EXPECT_EQ(keysOf(table), (std::vector<std::string>{"g1", "g2"}));
  EXPECT_EQ(table[0].runId, "early");
  EXPECT_EQ(storage_->findRun("late")->games.size(), 2U) << "the run's own answer still lists both";
}

TEST_P(BoardStorage, TablesAreBestFirstByCountSkillDayAndGame) {
  ASSERT_TRUE(storage_->storeRun(run("r1", {game("low", 1, 100), game("tie1", 2, 500)}, "2024-05-01", 1)));
  ASSERT_TRUE(storage_->storeRun(run("r2", {game("tie2", 1, 500), game("high", 2, 900)}, "2024-05-02", 1)));
  ASSERT_TRUE(storage_->storeRun(run("r3", {game("skill2", 1, 5000, 2)}, "2024-05-02", 7)));
  EXPECT_EQ(keysOf(storage_->top(TableQuery{})), (std::vector<std::string>{"high", "tie1", "tie2", "low"}))
      << "of equal scores the one stored first";
  EXPECT_EQ(keysOf(storage_->top(TableQuery{1, 2, {}, {}})), (std::vector<std::string>{"high", "tie1"}));
  EXPECT_EQ(keysOf(storage_->top(TableQuery{2, 10, {}, {}})), (std::vector<std::string>{"skill2"}));
  EXPECT_EQ(keysOf(storage_->top(TableQuery{1, 10, "2024-05-02", 1})), (std::vector<std::string>{"high", "tie2"}));
  EXPECT_TRUE(storage_->top(TableQuery{2, 10, "2024-05-02", 1}).empty());
  EXPECT_TRUE(storage_->top(TableQuery{3, 10, {}, {}}).empty());
}

TEST_P(BoardStorage, WhatWasStoredIsThereWhenTheStorageIsOpenedAgain) {
  ASSERT_TRUE(storage_->storeRun(run("kept", {game("k", 1, 42)})));
  storage_ = reopen();
  ASSERT_TRUE(storage_);
  ASSERT_TRUE(storage_->findRun("kept"));
  EXPECT_EQ(keysOf(storage_->top(TableQuery{})), std::vector<std::string>{"k"});
  EXPECT_FALSE(storage_->storeRun(run("kept", {})));
}

TEST_P(BoardStorage, ValuesAreBoundNeverMadeIntoStatements) {
  const std::string hostile = "x'); DROP TABLE runs; --";
  StoredRun r = run(hostile, {game(hostile, 1, 1)});
  r.displayName = hostile;
  ASSERT_TRUE(storage_->storeRun(r));
  const auto found = storage_->findRun(hostile);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->displayName, hostile);
  EXPECT_EQ(keysOf(storage_->top(TableQuery{})), std::vector<std::string>{hostile});
}

INSTANTIATE_TEST_SUITE_P(Backends, BoardStorage, ::testing::ValuesIn(testing::storageBackends()),
                         testing::BackendName());

// Four storages on the same data, as four boards would be, and two threads on each, all sending the same runs at
// the same time: the recordings of ten players' runs sent after each of their five games, so that each game is
// held by up to five runs.
class BoardStorageCrossThread : public BoardStorage {};

TEST_P(BoardStorageCrossThread, TheSameRunsSentThroughSeveralStoragesAtOnceAreStoredOnce) {
  std::vector<StoredRun> runs;
  for (int player = 0; player < 10; ++player)
    for (int after = 1; after <= 5; ++after) {
      std::vector<StoredGame> games;
      for (int g = 1; g <= after; ++g)
        games.push_back(game("p" + std::to_string(player) + "g" + std::to_string(g), g, 100 * player + g));
      runs.push_back(run("p" + std::to_string(player) + "after" + std::to_string(after), std::move(games)));
    }
  std::vector<std::unique_ptr<Storage>> storages;
  storages.push_back(std::move(storage_));
  for (int i = 1; i < 4; ++i) storages.push_back(place_->open());

  std::vector<std::atomic<int>> stored(runs.size());
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      Storage& storage = *storages[static_cast<std::size_t>(t / 2)];
      // Each thread in an order of its own, so that the same run meets itself at different moments.
      for (std::size_t n = 0; n < runs.size(); ++n) {
        const std::size_t i = (n * 7 + static_cast<std::size_t>(t) * 13) % runs.size();
        try {
          if (storage.storeRun(runs[i])) ++stored[i];
        } catch (const StorageError&) {
          ++failures;
        }
      }
    });
  for (auto& t : threads) t.join();

  EXPECT_EQ(failures.load(), 0);
  for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(stored[i].load(), 1) << runs[i].id;
  std::map<std::string, int> listed;
  for (const auto& g : storages[1]->top(TableQuery{1, 100, {}, {}})) ++listed[g.key];
  EXPECT_EQ(listed.size(), 50U) << "each player's five games";
  for (const auto& [key, times] : listed) EXPECT_EQ(times, 1) << key;
  const auto last = storages[2]->findRun("p9after5");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->games.size(), 5U);
}

INSTANTIATE_TEST_SUITE_P(Backends, BoardStorageCrossThread, ::testing::ValuesIn(testing::storageBackends()),
                         testing::BackendName());

class BoardPostgres : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing::postgresPrograms().empty()) GTEST_SKIP() << testing::kNoPostgres;
    server_ = std::make_unique<testing::PostgresServer>();
  }
  // A statement run by hand, as the server's administrator would.
  void administer(const char* sql) {
    PGconn* connection = PQconnectdb(server_->conninfo().c_str());
    ASSERT_EQ(PQstatus(connection), CONNECTION_OK) << PQerrorMessage(connection);
    PGresult* result = PQexec(connection, sql);
    EXPECT_TRUE(PQresultStatus(result) == PGRES_TUPLES_OK || PQresultStatus(result) == PGRES_COMMAND_OK)
        << PQresultErrorMessage(result);
    PQclear(result);
    PQfinish(connection);
  }
  std::unique_ptr<testing::PostgresServer> server_;
};

TEST_F(BoardPostgres, AStorageGoesOnAfterTheServerCrashedAndRestarted) {
  PostgresStorage storage(server_->conninfo());
  ASSERT_TRUE(storage.storeRun(run("before", {game("b", 1, 10)})));
  server_->crashAndRestart();
  // The connection the storage held was cut with the server: a new one is made, and nothing is asked of anyone.
  EXPECT_TRUE(storage.storeRun(run("after", {game("a", 1, 20)})));
  server_->crashAndRestart();
  const auto found = storage.findRun("before");
  ASSERT_TRUE(found) << "committed before the crash, so there after it";
  EXPECT_EQ(keysOf(storage.top(TableQuery{})), (std::vector<std::string>{"a", "b"}));
}

TEST_F(BoardPostgres, AServerThatDoesNotSyncItsLogIsRefused) {
  administer("ALTER SYSTEM SET fsync = off");
  administer("SELECT pg_reload_conf()");
  try {
    PostgresStorage storage(server_->conninfo());
    FAIL() << "opened on a server with fsync off";
  } catch (const StorageError& e) {
    EXPECT_NE(std::string(e.what()).find("fsync off"), std::string::npos) << e.what();
  }
}

// Where a connection string holds a password (a command line, a unit file), neither what the board shows of its
// database nor its messages repeat it.
TEST(BoardPostgresConnectionString, APasswordInItIsNeverShown) {
  const struct {
    std::string conninfo;
    std::string shown;
  } cases[] = {
      {"host=/run/board dbname=board user=ann password=s3cret", "PostgreSQL dbname=board host=/run/board user=ann"},
      {"postgresql://ann:s3cret@db.example:5433/board", "PostgreSQL dbname=board host=db.example port=5433 user=ann"},
      {"host=/run/board password s3cret", "PostgreSQL (a connection string that cannot be read)"},
      {"", "PostgreSQL (libpq's defaults)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describePostgres(c.conninfo), c.shown) << c.conninfo;
    if (c.conninfo.empty()) continue;
    // A folder with no server's socket in it: the connection fails at once, and says why without the password.
    leaper::testing::ScratchFolder nowhere("leaper-board-no-server-");
    const std::string local = c.conninfo.rfind("postgresql://", 0) == 0
                                  ? "postgresql://ann:s3cret@/board?host=" + nowhere.path().string()
                                  : c.conninfo + " host=" + nowhere.path().string();
    try {
      PostgresStorage storage(local);
      ADD_FAILURE() << "connected to nothing";
    } catch (const StorageError& e) {
      EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace leaper::board
