// An episode: the program's set-up phases in their order with the choices typed at time 0, then the game from
// one control read to the next.
#include "env/environment.hpp"

#include <array>
#include <stdexcept>
#include <string>

#include "env/observation.hpp"
#include "env/reset_cache.hpp"
#include "game/playfield.hpp"

namespace leaper::env {
namespace {

using input::Key;
using input::Keystroke;

// What each action puts before the tick's control read: nothing for the no-op, else a cursor key.
constexpr std::array<std::optional<Keystroke>, kActionCount> kActionKeys{
    std::nullopt, input::keystrokeOf(Key::Up), input::keystrokeOf(Key::Right), input::keystrokeOf(Key::Left),
    input::keystrokeOf(Key::Down)};

std::uint64_t splitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// The sticky-action generator of an episode follows from its seed alone.
std::mt19937_64 stickyFor(std::uint64_t seed) { return std::mt19937_64{seed ^ 0x5EED5EED5EED5EEDULL}; }

void typeText(input::KeyQueue& keys, const std::string& text) {
  for (const char c : text) keys.type(static_cast<std::uint8_t>(c));
}

}  // namespace

std::size_t observationBytes(ObsType type) {
  switch (type) {
    case ObsType::Screen: return kScreenPixels;
    case ObsType::Vram: return video::kVideoBytes;
    case ObsType::Rgb: return 3 * kScreenPixels;
    case ObsType::State: return kStateSize * sizeof(std::int32_t);
    case ObsType::Ram: return kRamSize * sizeof(std::int32_t);
  }
  return 0;
}

void checkOptions(const EnvOptions& o) {
  if (o.skill < 1 || o.skill > 4) throw std::invalid_argument("skill must be 1-4");
  if (o.speed < 1 || o.speed > 500) throw std::invalid_argument("speed must be 1-500");
  if (o.frameskip < 1) throw std::invalid_argument("frameskip must be at least 1");
  if (!(o.repeatActionProbability >= 0.0 && o.repeatActionProbability <= 1.0))
    throw std::invalid_argument("repeat_action_probability must be 0-1");
  if (o.maxEpisodeSteps < 0) throw std::invalid_argument("max_episode_steps must not be negative");
}

Environment::Core::Core(std::uint64_t hundredthsAtZero)
    : host(devices, hundredthsAtZero), machine(host, devices, files, &keys) {
  // A step must not grow the tone timeline without bound, and no WAV is ever written from it.
  devices.tones.keepHistory(false);
}

Environment::Environment(EnvOptions options)
    : options_(options), record_{0, options.skill, options.speed, {}}, seedSequence_(std::random_device{}()) {
  checkOptions(options_);
  // Room for the ticks of a long episode, so that a step does not allocate.
  record_.ticks.reserve(4096);
  resetCache_ = std::make_shared<ResetCache>(options_.skill, options_.speed);
}

Environment::~Environment() = default;

void Environment::shareResetCache(std::shared_ptr<ResetCache> cache) {
  if (!cache || cache->skill() != options_.skill || cache->speed() != options_.speed)
    throw std::invalid_argument("a shared reset cache must be of the environment's skill and speed");
  resetCache_ = std::move(cache);
}

const Environment::Core& Environment::core() const {
  if (!core_) throw std::logic_error("the environment has not been reset");
  return *core_;
}

machine::Nanos Environment::clock() const { return core().host.clock(); }

void Environment::reset(std::optional<std::uint64_t> seed) {
  if (seed) seedSequence_ = *seed;
  record_.seed = seed ? *seed : splitMix(seedSequence_);
  record_.skill = options_.skill;
  record_.speed = options_.speed;
  record_.ticks.clear();
  steps_ = 0;
  previous_ = Action::Noop;
  sticky_ = stickyFor(record_.seed);
  terminated_ = false;
  truncated_ = false;
  const std::uint64_t game = record_.seed % kGames;
  const std::uint64_t timeOfDay = timeOfDayOfGame(record_.seed);
  if (const ResetCache::Entry* met = resetCache_->find(game)) {
    // A game met before: its first control read restored, as a snapshot is.
    if (!core_ || core_->host.hundredthsAtZero() != timeOfDay) core_ = std::make_unique<Core>(timeOfDay);
    core_->restore(met->run);
    entry_ = met->entry;
    terminated_ = met->terminated;
    return;
  }
  core_ = std::make_unique<Core>(timeOfDay);
  setUp();
  resetCache_->offer(game, ResetCache::Entry{core_->save(), entry_, terminated_});
}

// The set-up is the same for every seed up to the lanes but for the random seed, which the choice of controls
// takes from the time of day; and it is all drawn before the first wait, at time 0. So the first reset runs every
// phase and keeps the game as it stands before the lanes; later resets choose the controls afresh on the new
// clock and put that random seed into the kept game. The phases run in the driver's own order, in three pieces.
void Environment::setUp() {
  using app::SetUpPhase;
  // The first phase after the choice of controls, and the lanes, the first to differ from one seed to another.
  constexpr SetUpPhase kSameForEverySeed = SetUpPhase::ShowInstructions;
  constexpr SetUpPhase kSeeded = SetUpPhase::SetUpLanes;
  machine::Machine& m = core_->machine;
  game::GameState& g = core_->session.game;
  const app::Phases p = app::realPhases(m, core_->session);
  auto& keys = core_->devices.keys;
  try {
    typeText(keys, "k");
    if (!app::runSetUp(p, SetUpPhase::CheckDisplay, kSameForEverySeed))
      throw std::logic_error("the display check refused the colour display");
    if (beforeLanes_) {
      const machine::RandomState seeded = m.random;
      core_->restore(*beforeLanes_);
      m.random = seeded;
    } else {
      typeText(keys, std::to_string(options_.skill));
      keys.press(Key::Enter);
      typeText(keys, std::to_string(options_.speed));
      keys.press(Key::Enter);
      app::runSetUp(p, kSameForEverySeed, kSeeded);
      beforeLanes_.emplace(core_->save());
    }
    app::runSetUp(p, kSeeded);
    game::startFrog(m, g);
  } catch (const files::RunError& error) {
    throw std::runtime_error(std::string("the game's set-up failed: ") + error.what());
  } catch (const machine::Interruption& cut) {
    throw std::runtime_error("the game's set-up stopped: " + cut.reason);
  }
  entry_ = game::TickEntry::Place;
  // The first tick, up to its control read (a frog that ends before any read is the game's own rule).
  for (;;) {
    const auto early = game::beginTick(m, g, entry_);
    if (!early) break;
    if (early->outcome) {
      terminated_ = true;
      break;
    }
    entry_ = early->next;
  }
}

Action Environment::stickyAction(Action action) {
  constexpr double kUnit = 0x1p-53;
  if (options_.repeatActionProbability > 0.0 &&
      static_cast<double>(sticky_() >> 11) * kUnit < options_.repeatActionProbability)
    return previous_;
  return action;
}

bool Environment::tick(Action action) {
  machine::Machine& m = core_->machine;
  game::GameState& g = core_->session.game;
  record_.ticks.push_back(static_cast<std::uint8_t>(action));
  core_->keys.put(kActionKeys[static_cast<std::size_t>(action)]);
  game::TickEnd end = game::finishTick(m, g);
  while (!end.outcome) {
    const auto early = game::beginTick(m, g, end.next);
    if (!early) {
      entry_ = end.next;
      return false;
    }
    end = *early;
  }
  return true;
}

StepResult Environment::step(Action action) {
  if (!core_) throw std::logic_error("the environment has not been reset");
  if (over()) throw std::logic_error("the episode is over: reset the environment");
  if (static_cast<int>(action) < 0 || static_cast<int>(action) >= kActionCount)
    throw std::invalid_argument("the action must be 0-4");
  const game::GameState& g = core_->session.game;
  const float before = g.score;
  try {
    for (int i = 0; i < options_.frameskip && !terminated_; ++i) {
      const Action taken = stickyAction(action);
      previous_ = taken;
      terminated_ = tick(taken);
    }
  } catch (const files::RunError& error) {
    throw std::runtime_error(std::string("the game stopped with a run error: ") + error.what());
  } catch (const machine::Interruption& cut) {
    throw std::runtime_error("the game stopped: " + cut.reason);
  }
  ++steps_;
  truncated_ = !terminated_ && options_.maxEpisodeSteps > 0 && steps_ >= options_.maxEpisodeSteps;
  return StepResult{g.score - before, terminated_, truncated_};
}

void Environment::observe(std::span<std::uint8_t> out) const { observe(options_.obsType, out); }

void Environment::observe(ObsType type, std::span<std::uint8_t> out) const {
  if (out.size() != observationBytes(type)) throw std::invalid_argument("the observation buffer has the wrong size");
  const Core& c = core();
  const video::VideoMemory& vram = c.devices.display.state().vram;
  switch (type) {
    case ObsType::Screen: screenIndices(vram, out); break;
    case ObsType::Vram: std::copy(vram.begin(), vram.end(), out.begin()); break;
    case ObsType::Rgb: rgbPicture(vram, out); break;
    case ObsType::State: stateVector(c.session.game, out); break;
    case ObsType::Ram: ramVector(vram, c.session.game, out); break;
  }
}

Info Environment::info() const {
  const game::GameState& g = core().session.game;
  return Info{g.lives, g.level, static_cast<int>(g.score), g.timeLeft, g.homesFilled, g.frogRow, g.frogX};
}

RunSnapshot Environment::Core::save() const {
  return RunSnapshot{host.hundredthsAtZero(), host.snapshot(), files.snapshot(), keys.snapshot(),
                     machine.save(host.clock()), session};
}

void Environment::Core::restore(const RunSnapshot& saved) {
  host.restore(saved.host);
  files.restore(saved.files);
  keys.restore(saved.action);
  machine.restore(saved.machine);
  session = saved.session;
}

Snapshot Environment::cloneState() const {
  return Snapshot{core().save(), entry_, record_, steps_, previous_, sticky_, seedSequence_, terminated_, truncated_};
}

void Environment::restoreState(const Snapshot& s) {
  const std::uint64_t timeOfDay = s.run.hundredthsAtZero;
  if (!core_ || core_->host.hundredthsAtZero() != timeOfDay) core_ = std::make_unique<Core>(timeOfDay);
  core_->restore(s.run);
  entry_ = s.entry;
  record_ = s.record;
  steps_ = s.steps;
  previous_ = s.previous;
  sticky_ = s.sticky;
  seedSequence_ = s.seedSequence;
  terminated_ = s.terminated;
  truncated_ = s.truncated;
}

Snapshot Environment::replay(const EpisodeRecord& record) {
  EnvOptions o;
  o.obsType = ObsType::State;
  o.skill = record.skill;
  o.speed = record.speed;
  o.repeatActionProbability = 0.0;
  checkOptions(o);
  Environment e(o);
  e.reset(record.seed);
  try {
    for (const std::uint8_t a : record.ticks) {
      if (a >= kActionCount) throw std::invalid_argument("the record holds an action out of range");
      if (e.terminated_) throw std::invalid_argument("the record holds ticks after the game's end");
      e.terminated_ = e.tick(static_cast<Action>(a));
    }
  } catch (const files::RunError& error) {
    throw std::invalid_argument(std::string("the record's game stopped with a run error: ") + error.what());
  } catch (const machine::Interruption& cut) {
    throw std::invalid_argument("the record's game stopped: " + cut.reason);
  }
  return e.cloneState();
}

}  // namespace leaper::env
