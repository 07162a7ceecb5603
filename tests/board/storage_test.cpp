// The board's storage, the same cases for every implementation: a run stored once, a game listed once however many
// runs hold it, the tables in order and chosen by skill, day and game, and what is stored still there when the
// storage is opened again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "board/sqlite_storage.hpp"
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
    storage_ = GetParam().open(folder_.path());
    if (!storage_) GTEST_SKIP() << GetParam().skipReason;
  }
  std::unique_ptr<Storage> reopen() {
    storage_.reset();
    return GetParam().open(folder_.path());
  }
  leaper::testing::ScratchFolder folder_{"leaper-board-storage-"};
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
                         [](const ::testing::TestParamInfo<testing::StorageBackend>& p) { return p.param.name; });

}  // namespace
}  // namespace leaper::board
