// The learning environment: one game, stepped one game tick at a time through the operations the driver uses,
// on a machine of its own (virtual clock, files in memory). An episode with a seed and a sequence of actions is
// the very game the program plays with `--clock` at the seed's game's time of day (timeOfDayOfGame) and the same
// keys at the same ticks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "app/driver.hpp"
#include "env/env_host.hpp"
#include "env/observation.hpp"
#include "game/game_loop.hpp"
#include "platform/files/memory_file_system.hpp"
#include "machine/machine.hpp"

namespace leaper::env {

// The actions, in the order arcade environments give their minimal action sets.
enum class Action : int { Noop = 0, Up = 1, Right = 2, Left = 3, Down = 4 };
inline constexpr int kActionCount = 5;

enum class ObsType { Screen, Vram, Rgb, State, Ram };


// The game seeds its random numbers once, from the minutes and seconds of the time of day: it has 3,600 games
// and no more. Seed n plays game n mod kGames, the one the program plays at the time of day 00:mm:ss with
// mm:ss = n mod kGames seconds.
inline constexpr std::uint64_t kGames = 3600;
// That time of day, in hundredths of a second after midnight.
constexpr std::uint64_t timeOfDayOfGame(std::uint64_t seed) { return seed % kGames * 100; }

// The bytes of one observation of the type.
std::size_t observationBytes(ObsType type);

struct EnvOptions {
  ObsType obsType = ObsType::Screen;
  int skill = 1;    // 1-4
  int speed = 100;  // 1-500
  int frameskip = 1;
  double repeatActionProbability = 0.25;
  std::int64_t maxEpisodeSteps = 0;  // 0: no limit
};

// Throws std::invalid_argument naming the option that is out of range.
void checkOptions(const EnvOptions& options);

struct StepResult {
  float reward = 0.0F;
  bool terminated = false;
  bool truncated = false;
};

struct Info {
  int lives = 0;
  int level = 0;
  int score = 0;
  int countdown = 0;
  int homesFilled = 0;
  int frogRow = 0;     // 0 the homes ... 12 the start strip
  int frogColumn = 0;  // the screen column of the frog's left edge, 0-319
};

// The run at a control read, each part as it saves itself: the world around the machine (the environment's host,
// its files in memory, the action not yet read), the machine, and the game. No member has a default initializer,
// so that a save that leaves one out does not build.
struct RunSnapshot {
  std::uint64_t hundredthsAtZero;  // the time of day at the clock's zero, which the host is built with
  EnvHost::State host;
  platform::files::MemoryFileSystem::State files;
  ActionKeys::State action;
  machine::Machine::Snapshot machine;
  app::Session session;
};

// What an episode is made of, from which it can be played again: its seed, the game's settings, and the action
// each tick took (sticky actions resolved), in order.
struct EpisodeRecord {
  std::uint64_t seed;
  int skill;
  int speed;
  std::vector<std::uint8_t> ticks;
  friend bool operator==(const EpisodeRecord&, const EpisodeRecord&) = default;
};

// The whole machine and game at a control read, as a value: restoring it continues the episode identically.
struct Snapshot {
  RunSnapshot run;
  game::TickEntry entry;
  // The environment's own: the episode's record and steps, the last action taken, the generators, and its end.
  EpisodeRecord record;
  std::int64_t steps;
  Action previous;
  std::mt19937_64 sticky;
  std::uint64_t seedSequence;
  bool terminated;
  bool truncated;
};

class ResetCache;

class Environment {
 public:
  explicit Environment(EnvOptions options = {});
  ~Environment();
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  // A new game: with a seed, game seed mod kGames (the sticky actions follow the whole seed); without one, the
  // next seed of the sequence the last seed given started. Runs to the first tick's control read.
  void reset(std::optional<std::uint64_t> seed = std::nullopt);
  // frameskip ticks with the action (each, with the sticky probability, the previous action instead), rewards
  // summed, stopping at the game's end. Throws std::logic_error before the first reset and after the end.
  StepResult step(Action action);

  // The observation of the options' type as it stands: the screen at the control read the next step answers
  // (the last screen once the game is over). `out` holds observationBytes(type) bytes.
  void observe(std::span<std::uint8_t> out) const;
  void observe(ObsType type, std::span<std::uint8_t> out) const;
  Info info() const;

  Snapshot cloneState() const;
  void restoreState(const Snapshot& snapshot);
  // The snapshot at the end of the record's ticks, played again from its seed on a machine of its own (the
  // environment's own fields but the record as a fresh episode has them). Throws std::invalid_argument for a
  // record that is not a game: an action out of range, or ticks after the game's end.
  static Snapshot replay(const EpisodeRecord& record);

  const EnvOptions& options() const { return options_; }
  // The games' first control reads that resets restore: the environment's own, or one shared with others of the
  // same skill and speed (a pool's environments share theirs).
  void shareResetCache(std::shared_ptr<ResetCache> cache);
  const std::shared_ptr<ResetCache>& resetCache() const { return resetCache_; }
  bool started() const { return core_ != nullptr; }
  bool over() const { return terminated_ || truncated_; }
  std::int64_t episodeSteps() const { return steps_; }
  // The seed of the episode, its time of day at the clock's zero (hundredths after midnight: the program's
  // `--clock`), and the virtual time since its start (of the control read the next step answers).
  std::uint64_t seed() const { return record_.seed; }
  std::uint64_t timeOfDay() const { return core().host.hundredthsAtZero(); }
  machine::Nanos clock() const;

 private:
  // What a game runs on, made afresh by every reset.
  struct Core {
    explicit Core(std::uint64_t hundredthsAtZero);
    machine::Devices devices;
    EnvHost host;
    platform::files::MemoryFileSystem files;
    ActionKeys keys;
    machine::Machine machine;
    app::Session session;
    // The machine and game part of a snapshot. A restore leaves the host's time of day at zero as it was built.
    RunSnapshot save() const;
    void restore(const RunSnapshot& saved);
  };
  void setUp();
  // One tick from its control read to the next read (or the game's end); whether the game is over.
  bool tick(Action action);
  Action stickyAction(Action action);
  const Core& core() const;

  EnvOptions options_;
  std::unique_ptr<Core> core_;
  // The game as the first reset set it up before its lanes: the same for every seed but for the random seed.
  std::optional<RunSnapshot> beforeLanes_;
  std::shared_ptr<ResetCache> resetCache_;
  game::TickEntry entry_ = game::TickEntry::Place;
  EpisodeRecord record_;
  std::int64_t steps_ = 0;
  Action previous_ = Action::Noop;
  std::mt19937_64 sticky_;
  std::uint64_t seedSequence_;
  bool terminated_ = false;
  bool truncated_ = false;
};

}  // namespace leaper::env
