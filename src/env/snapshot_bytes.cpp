// The bytes: a tag and a version, the record (seed, skill, speed, the ticks' actions), then the environment's
// steps, last action, end flags, seed sequence and sticky-action generator (in the generator's own text form),
// numbers little-endian.
#include "env/snapshot_bytes.hpp"

#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace leaper::env {
namespace {

// The reader checks the tag first and the version second, so bytes laid out any other way are
// refused before a field is read from them.
constexpr std::string_view kTag = "LEAPSNAP";
constexpr std::uint32_t kVersion = 1;

class Writer {
 public:
  // The width written is that of T, so callers cast to a fixed-width type and the reader must ask
  // for one of the same width. The low byte goes first: 300 as a uint32 becomes 2C 01 00 00. A
  // negative value keeps its two's complement bytes.
  template <class T>
  void number(T v) {
    const auto u = static_cast<std::uint64_t>(v);
    for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
  }
  void bytes(std::span<const std::uint8_t> b) { out.insert(out.end(), b.begin(), b.end()); }
  std::vector<std::uint8_t> out;
};

// Holds the unread rest of the input and cuts each field off its front. The spans it hands out
// point into the caller's bytes and copy nothing.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}
  template <class T>
  T number() {
    const auto b = take(sizeof(T));
    std::uint64_t u = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) u |= std::uint64_t{b[i]} << (8 * i);
    return static_cast<T>(u);
  }
  std::span<const std::uint8_t> take(std::size_t n) {
    // Compared with what is left, with no sum that could overflow, so even a huge count read from
    // the bytes is refused before anything is copied.
    if (n > in_.size()) throw std::invalid_argument("the bytes are not a snapshot: they end too soon");
    const auto b = in_.first(n);
    in_ = in_.subspan(n);
    return b;
  }
  bool done() const { return in_.empty(); }

 private:
  std::span<const std::uint8_t> in_;
};

}  // namespace

// The order and widths here are the format: snapshotFromBytes reads the same fields in the same
// sequence, so a change to one needs the other changed too.
std::vector<std::uint8_t> snapshotBytes(const Snapshot& s) {
  Writer w;
  w.bytes({reinterpret_cast<const std::uint8_t*>(kTag.data()), kTag.size()});
  w.number(kVersion);
  w.number(s.record.seed);
  w.number(static_cast<std::int32_t>(s.record.skill));
  w.number(static_cast<std::int32_t>(s.record.speed));
  w.number(static_cast<std::uint64_t>(s.record.ticks.size()));
  w.bytes(s.record.ticks);
  w.number(s.steps);
  w.number(static_cast<std::uint8_t>(s.previous));
  w.number(static_cast<std::uint8_t>(s.terminated));
  w.number(static_cast<std::uint8_t>(s.truncated));
  w.number(s.seedSequence);
  std::ostringstream sticky;
  sticky << s.sticky;
  const std::string text = sticky.str();
  // The generator's text varies in length, so its size goes ahead of it.
  w.number(static_cast<std::uint32_t>(text.size()));
  w.bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  // A member of a local is not moved from by a plain return; without the move the whole buffer
  // would be copied.
  return std::move(w.out);
}

Snapshot snapshotFromBytes(std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  const auto tag = r.take(kTag.size());
  if (std::memcmp(tag.data(), kTag.data(), kTag.size()) != 0)
    throw std::invalid_argument("the bytes are not a snapshot: they do not begin with its tag");
  if (r.number<std::uint32_t>() != kVersion) throw std::invalid_argument("the snapshot's bytes are of another version");
  // Braces evaluate their initializers from left to right, which keeps these three reads in the
  // order they were written.
  EpisodeRecord record{r.number<std::uint64_t>(), r.number<std::int32_t>(), r.number<std::int32_t>(), {}};
  const auto ticks = r.take(static_cast<std::size_t>(r.number<std::uint64_t>()));
  record.ticks.assign(ticks.begin(), ticks.end());
  const auto steps = r.number<std::int64_t>();
  const auto previous = r.number<std::uint8_t>();
  const auto terminated = r.number<std::uint8_t>();
  const auto truncated = r.number<std::uint8_t>();
  const auto seedSequence = r.number<std::uint64_t>();
  const auto sticky = r.take(r.number<std::uint32_t>());
  if (!r.done()) throw std::invalid_argument("the bytes are not a snapshot: more follows its end");
  // Checked before the cast to Action and before the replay, which is the costly part. The actions
  // in the record are left for the replay to check.
  if (previous >= kActionCount || terminated > 1 || truncated > 1 || steps < 0)
    throw std::invalid_argument("the snapshot's bytes hold a value out of range");
  try {
    // Only the skill and speed come from the bytes; the other options are fixed values.
    checkOptions(EnvOptions{ObsType::State, record.skill, record.speed, 1, 0.0, 0});
  } catch (const std::invalid_argument& bad) {
    throw std::invalid_argument(std::string("the snapshot's bytes hold a setting out of range: ") + bad.what());
  }
  Snapshot s = Environment::replay(record);
  // The replay finds out for itself whether the game ended, so the stored flag serves as a
  // cross-check. Truncation cannot be found that way, as the record holds no step limit, and is
  // taken from the bytes below.
  if (s.terminated != (terminated != 0))
    throw std::invalid_argument("the snapshot's bytes say the game ended where its record does not");
  s.steps = steps;
  s.previous = static_cast<Action>(previous);
  s.truncated = truncated != 0;
  s.seedSequence = seedSequence;
  std::istringstream text(std::string(reinterpret_cast<const char*>(sticky.data()), sticky.size()));
  text >> s.sticky;
  if (text.fail()) throw std::invalid_argument("the snapshot's bytes hold no sticky-action generator");
  return s;
}

}  // namespace leaper::env
