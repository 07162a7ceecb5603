// The entries are made once and published with a compare-and-swap: a thread that loses the race drops its copy.
#include "env/reset_cache.hpp"

#include <memory>

namespace leaper::env {

ResetCache::~ResetCache() {
  for (auto& slot : slots_) delete slot.load(std::memory_order_relaxed);
}

void ResetCache::offer(std::uint64_t game, const Entry& entry) {
  auto made = std::make_unique<const Entry>(entry);
  const Entry* empty = nullptr;
  if (slots_[game % kGames].compare_exchange_strong(empty, made.get(), std::memory_order_acq_rel,
                                                    std::memory_order_acquire))
    made.release();
}

}  // namespace leaper::env
