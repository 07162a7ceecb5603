// The PC keyboard's key repeat.
#include "platform/live/typematic.hpp"

namespace leaper::platform::live {

void Typematic::press(KeyId key, Nanos at, bool repeats) {
  if (!repeats) {
    key_.reset();
    return;
  }
  key_ = key;
  // Pressing the key that already repeats starts its delay afresh.
  next_ = at + kDelay;
}

void Typematic::release(KeyId key) {
  if (key_ == key) key_.reset();
}

void Typematic::stop() { key_.reset(); }

std::optional<Typematic::KeyId> Typematic::repeatingKey() const { return key_; }

std::optional<Typematic::Nanos> Typematic::nextAt() const {
  if (!key_) return std::nullopt;
  return next_;
}

int Typematic::takeDue(Nanos now) {
  if (!key_ || now < next_) return 0;
  // The one added is the repeat due at `next_` itself. With `next_` at 500 ms and now at 600 ms,
  // two are due and `next_` moves to about 683.5 ms.
  const auto due = (now - next_) / kPeriod + 1;
  next_ += due * kPeriod;
  return static_cast<int>(due);
}

}  // namespace leaper::platform::live
