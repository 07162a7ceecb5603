// Buckets of requests per address.
#include "board/rate_limiter.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace leaper::board {

// A burst below 1 is raised to 1: take() spends a whole token, so a smaller cap would let nothing
// pass.
RateLimiter::RateLimiter(double perSecond, double burst, std::size_t maxAddresses)
    : perSecond_(perSecond), burst_(std::max(1.0, burst)), maxAddresses_(maxAddresses), overflow_{burst_, {}} {}

void RateLimiter::refill(Bucket& bucket, Clock::time_point now) const {
  const double elapsed = std::chrono::duration<double>(now - bucket.at).count();
  // Callers read the clock before they get the lock, so `now` can lie behind the bucket's time;
  // such a call adds nothing and leaves that time alone.
  if (elapsed > 0) {
    bucket.tokens = std::min(burst_, bucket.tokens + elapsed * perSecond_);
    bucket.at = now;
  }
}

RateLimiter::Decision RateLimiter::take(const std::string& address, Clock::time_point now) {
  if (perSecond_ <= 0) return {true, std::chrono::seconds(0)};
  const std::lock_guard guard(lock_);
  auto found = buckets_.find(address);
  if (found == buckets_.end() && buckets_.size() >= maxAddresses_) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      refill(it->second, now);
      // A full bucket acts just like a new one, so forgetting it changes no decision.
      it = it->second.tokens >= burst_ ? buckets_.erase(it) : std::next(it);
    }
  }
  Bucket* bucket = &overflow_;
  if (found != buckets_.end())
    bucket = &found->second;
  else if (buckets_.size() < maxAddresses_)
    bucket = &buckets_.emplace(address, Bucket{burst_, now}).first->second;
  refill(*bucket, now);
  if (bucket->tokens >= 1) {
    bucket->tokens -= 1;
    return {true, std::chrono::seconds(0)};
  }
  // With 0.2 tokens left at 0.5 per second, 0.8 / 0.5 is 1.6, which is given as 2 seconds.
  const double wait = (1 - bucket->tokens) / perSecond_;
  return {false, std::chrono::seconds(static_cast<long long>(std::ceil(wait)))};
}

}  // namespace leaper::board
