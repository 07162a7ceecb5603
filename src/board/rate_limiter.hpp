// A limit of requests per client address: a bucket of `burst` requests for each address, refilled at `perSecond`.
// The table of addresses is bounded: when it is full, the addresses whose buckets have refilled are forgotten,
// and if none has, a new address shares one bucket with every other address that found the table full.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace leaper::board {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  // perSecond 0: no limit.
  RateLimiter(double perSecond, double burst, std::size_t maxAddresses = 100000);

  // Whether a request from `address` at `now` may go on; when not, how long until one may.
  struct Decision {
    bool allowed;
    std::chrono::seconds retryAfter;
  };
  Decision take(const std::string& address, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens;
    Clock::time_point at;
  };
  void refill(Bucket& bucket, Clock::time_point now) const;

  const double perSecond_;
  const double burst_;
  const std::size_t maxAddresses_;
  std::mutex lock_;
  std::unordered_map<std::string, Bucket> buckets_;
  Bucket overflow_;
};

}  // namespace leaper::board
