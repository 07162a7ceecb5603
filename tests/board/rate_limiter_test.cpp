// The limit of requests per address: a burst, then one request per refill, each address on its own, and a table
// of addresses that stays bounded.
#include <gtest/gtest.h>

#include <string>

#include "board/rate_limiter.hpp"

namespace leaper::board {
namespace {

using namespace std::chrono_literals;

TEST(BoardRateLimiter, AllowsABurstThenRefillsAtItsRateForEachAddressApart) {
  RateLimiter limiter(2, 3);
  const auto t0 = RateLimiter::Clock::time_point() + 1h;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.take("10.0.0.1", t0).allowed) << i;
  const auto refused = limiter.take("10.0.0.1", t0);
  EXPECT_FALSE(refused.allowed);
  EXPECT_EQ(refused.retryAfter, 1s);
  EXPECT_TRUE(limiter.take("10.0.0.2", t0).allowed) << "another address has its own bucket";
  EXPECT_TRUE(limiter.take("10.0.0.1", t0 + 500ms).allowed) << "half a second refills one at 2 a second";
  EXPECT_FALSE(limiter.take("10.0.0.1", t0 + 500ms).allowed);
}

TEST(BoardRateLimiter, NoRateIsNoLimit) {
  RateLimiter limiter(0, 1);
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(limiter.take("a").allowed);
}

TEST(BoardRateLimiter, AFullTableForgetsRefilledAddressesAndElseSharesOneBucket) {
  RateLimiter limiter(1, 2, 2);
  const auto t0 = RateLimiter::Clock::time_point() + 1h;
  EXPECT_TRUE(limiter.take("a", t0).allowed);
  EXPECT_TRUE(limiter.take("b", t0).allowed);
  // The table is full of addresses whose buckets are not full: new addresses share one bucket of 2.
  EXPECT_TRUE(limiter.take("c", t0).allowed);
  EXPECT_TRUE(limiter.take("d", t0).allowed);
  EXPECT_FALSE(limiter.take("e", t0).allowed);
  // Later a and b have refilled, are forgotten, and a new address has a bucket of its own again.
  EXPECT_TRUE(limiter.take("f", t0 + 10s).allowed);
  EXPECT_TRUE(limiter.take("f", t0 + 10s).allowed);
  EXPECT_FALSE(limiter.take("f", t0 + 10s).allowed);
}

}  // namespace
}  // namespace leaper::board
