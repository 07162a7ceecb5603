// The C interface over the environment and the pool: pointers checked, exceptions turned into codes and a stored
// text, and one call at a time on each handle.
#include "env/leaper_env.h"

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "env/environment.hpp"
#include "env/vec_env.hpp"

using leaper::env::Action;
using leaper::env::Environment;
using leaper::env::EnvOptions;
using leaper::env::ObsType;

// An opaque handle for C callers, holding one environment together with its last failure text; the
// constructor passes on whatever Environment throws, which leaper_env_create turns into a code.
struct LeaperEnv {
  explicit LeaperEnv(const EnvOptions& o) : env(o) {}
  Environment env;
  // The failure text and the in-call flag change on the const calls too.
  mutable std::string error;
  mutable std::atomic<bool> inCall{false};
};

// A saved episode as a handle of its own. Restoring only reads it, so one state can be restored
// many times.
struct LeaperEnvState {
  leaper::env::Snapshot snapshot;
};

struct LeaperVecEnv {
  // The members are initialised in the order they are declared, so rewards must stay declared
  // before the arrays sized from it. For n = 4 there are 4 rewards and 4 * kInfoFields info
  // values. The cast to size_t relies on leaper_vec_env_create having refused n below 1.
  LeaperVecEnv(int n, int threads, std::vector<std::uint64_t> seeds, const EnvOptions& o)
      : pool(n, threads, std::move(seeds), o), rewards(static_cast<std::size_t>(n)), terminated(rewards.size()),
        truncated(rewards.size()), infos(rewards.size() * leaper::env::kInfoFields) {}
  leaper::env::VecEnv pool;
  std::string error;
  std::atomic<bool> inCall{false};
  // Rows for the arrays a caller leaves out.
  std::vector<float> rewards;
  // Unlike the other rows, obs starts empty and is sized by batchOf the first time a caller passes
  // no observation buffer.
  std::vector<std::uint8_t> terminated, truncated, obs;
  std::vector<std::int32_t> infos;
};

namespace {

// Must match the number of ObsType values: an int from C is compared with it before the cast to
// the enum.
constexpr int kObsTypes = 5;

// NULL options leave `out` as it came, so the caller's default EnvOptions stand. On a refusal
// `out` may already hold the refused values and must not be used.
int toOptions(const LeaperEnvOptions* in, EnvOptions& out) {
  if (in == nullptr) return LEAPER_ENV_OK;
  // checkOptions does not look at the observation type, so its range is checked here.
  if (in->obs_type < 0 || in->obs_type >= kObsTypes) return LEAPER_ENV_BAD_ARGUMENT;
  out = EnvOptions{static_cast<ObsType>(in->obs_type), in->skill, in->speed, in->frameskip,
                   in->repeat_action_probability, in->max_episode_steps};
  try {
    leaper::env::checkOptions(out);
  } catch (const std::invalid_argument&) {
    return LEAPER_ENV_BAD_ARGUMENT;
  }
  return LEAPER_ENV_OK;
}

// Runs the call on the handle, unless a call into it is running: its exception becomes a code and the handle's
// error text. A missing pointer the call needs is refused before anything runs.
template <class Handle, class F>
int guarded(Handle* handle, bool pointersGiven, F&& call) {
  if (handle == nullptr) return LEAPER_ENV_BAD_ARGUMENT;
  // exchange hands back the old value, so of two threads entering together just one sees false.
  // The other leaves without touching the error text, which the running call may be writing.
  if (handle->inCall.exchange(true, std::memory_order_acquire)) return LEAPER_ENV_BUSY;
  int code = LEAPER_ENV_OK;
  try {
    // Thrown inside the try so that the refusal takes the same path as other failures and its text
    // reaches the handle.
    if (!pointersGiven) throw std::invalid_argument("a pointer the call writes or reads is NULL");
    call();
    handle->error.clear();
  } catch (const std::invalid_argument& e) {
    // invalid_argument derives from logic_error, so it has to be caught first or a bad argument
    // would be reported as a bad order.
    handle->error = e.what();
    code = LEAPER_ENV_BAD_ARGUMENT;
  } catch (const std::logic_error& e) {
    // A step before the first reset, or after the episode is over, ends here.
    handle->error = e.what();
    code = LEAPER_ENV_BAD_ORDER;
  } catch (const std::exception& e) {
    handle->error = e.what();
    code = LEAPER_ENV_FAILED;
  }
  // Released only after the error text is written; the acquire in the next call's exchange then
  // makes that text and the environment's changes visible to its thread.
  handle->inCall.store(false, std::memory_order_release);
  return code;
}

void writeInfo(const Environment& env, LeaperEnvInfo* info) {
  if (info == nullptr) return;
  const auto i = env.info();
  *info = LeaperEnvInfo{i.lives, i.level, i.score, i.countdown, i.homesFilled, i.frogRow, i.frogColumn};
}

void writeObs(const Environment& env, std::uint8_t* obs) {
  // A C pointer carries no length: the caller's buffer must hold observationBytes of the
  // environment's own type.
  if (obs != nullptr) env.observe({obs, leaper::env::observationBytes(env.options().obsType)});
}

// Builds the spans the pool writes through: the caller's arrays where given, the handle's own rows
// otherwise. Infos always land in the handle, from where copyInfos converts them.
leaper::env::Batch batchOf(LeaperVecEnv& v, uint8_t* obs, float* rewards, uint8_t* terminated,
                           uint8_t* truncated) {
  const auto n = static_cast<std::size_t>(v.pool.size());
  const std::size_t bytes = n * leaper::env::observationBytes(v.pool.options().obsType);
  if (obs == nullptr) {
    // The pool's size and type give the same byte count each time, so only the first such call
    // allocates.
    v.obs.resize(bytes);
    obs = v.obs.data();
  }
  return leaper::env::Batch{{obs, bytes},
                            {rewards != nullptr ? rewards : v.rewards.data(), n},
                            {terminated != nullptr ? terminated : v.terminated.data(), n},
                            {truncated != nullptr ? truncated : v.truncated.data(), n},
                            {v.infos.data(), v.infos.size()}};
}

void copyInfos(const LeaperVecEnv& v, LeaperEnvInfo* infos) {
  if (infos == nullptr) return;
  for (std::size_t i = 0; i < v.rewards.size(); ++i) {
    // Rows lie end to end, kInfoFields apart: environment 2 starts at 2 * kInfoFields. The order
    // of the values must match the fields of LeaperEnvInfo.
    const std::int32_t* row = v.infos.data() + i * leaper::env::kInfoFields;
    infos[i] = LeaperEnvInfo{row[0], row[1], row[2], row[3], row[4], row[5], row[6]};
  }
}

}  // namespace

extern "C" {

int leaper_env_default_options(LeaperEnvOptions* o) {
  if (o == nullptr) return LEAPER_ENV_BAD_ARGUMENT;
  // The defaults come from EnvOptions itself, so C callers get the same ones as passing NULL
  // options.
  const EnvOptions d;
  *o = LeaperEnvOptions{static_cast<int>(d.obsType), d.skill, d.speed, d.frameskip, d.repeatActionProbability,
                        d.maxEpisodeSteps};
  return LEAPER_ENV_OK;
}

size_t leaper_env_observation_bytes(int obs_type) {
  if (obs_type < 0 || obs_type >= kObsTypes) return 0;
  return leaper::env::observationBytes(static_cast<ObsType>(obs_type));
}

int leaper_env_create(const LeaperEnvOptions* options, LeaperEnv** env) {
  EnvOptions o;
  // Without a handle there is nowhere to keep a text, so a failed creation reports a code alone
  // and leaves *env unwritten.
  if (env == nullptr || toOptions(options, o) != LEAPER_ENV_OK) return LEAPER_ENV_BAD_ARGUMENT;
  try {
    *env = new LeaperEnv(o);
  } catch (const std::exception&) {
    return LEAPER_ENV_FAILED;
  }
  return LEAPER_ENV_OK;
}

// NULL is accepted, as delete ignores it. The in-call flag is not consulted, so no call may still
// be running on the handle.
void leaper_env_destroy(LeaperEnv* env) { delete env; }

// The text belongs to the handle and the next call on it may replace or clear it, so a caller that
// wants to keep it must copy it.
const char* leaper_env_error(const LeaperEnv* env) { return env != nullptr ? env->error.c_str() : "no environment"; }

int leaper_env_reset(LeaperEnv* env, uint64_t seed, int use_seed, uint8_t* obs, LeaperEnvInfo* info) {
  return guarded(env, true, [&] {
    // A given seed also restarts the environment's own seed sequence; without one, the next seed
    // is drawn from that sequence and `seed` is ignored.
    env->env.reset(use_seed != 0 ? std::optional<std::uint64_t>{seed} : std::nullopt);
    writeObs(env->env, obs);
    writeInfo(env->env, info);
  });
}

int leaper_env_step(LeaperEnv* env, int action, uint8_t* obs, float* reward, int* terminated, int* truncated,
                    LeaperEnvInfo* info) {
  return guarded(env, true, [&] {
    if (action < 0 || action >= leaper::env::kActionCount)
      throw std::invalid_argument("the action must be 0-4, not " + std::to_string(action));
    // Outputs are written only once the step has returned, so a step that throws leaves the
    // caller's buffers as they were.
    const auto r = env->env.step(static_cast<Action>(action));
    writeObs(env->env, obs);
    if (reward != nullptr) *reward = r.reward;
    if (terminated != nullptr) *terminated = r.terminated ? 1 : 0;
    if (truncated != nullptr) *truncated = r.truncated ? 1 : 0;
    writeInfo(env->env, info);
  });
}

// The const calls take the handle's in-call flag too: a render during another thread's step would read a
// screen being drawn.
int leaper_env_render(const LeaperEnv* env, uint8_t* rgb) {
  // The picture is RGB whatever observation type the options name, so the buffer needs
  // leaper_env_observation_bytes of the RGB type.
  return guarded(env, rgb != nullptr,
                 [&] { env->env.observe(ObsType::Rgb, {rgb, leaper::env::observationBytes(ObsType::Rgb)}); });
}

int leaper_env_clone_state(const LeaperEnv* env, LeaperEnvState** state) {
  // The caller owns the new state and frees it with leaper_env_state_destroy. Before the first
  // reset, cloneState throws and *state stays unwritten.
  return guarded(env, state != nullptr, [&] { *state = new LeaperEnvState{env->env.cloneState()}; });
}

int leaper_env_restore_state(LeaperEnv* env, const LeaperEnvState* state) {
  // This also works on an environment never reset, since restoreState builds the machine it needs.
  // The environment keeps its own options.
  return guarded(env, state != nullptr, [&] { env->env.restoreState(state->snapshot); });
}

void leaper_env_state_destroy(LeaperEnvState* state) { delete state; }

int leaper_vec_env_create(int num_envs, int num_threads, const uint64_t* seeds, const LeaperEnvOptions* options,
                          LeaperVecEnv** pool) {
  EnvOptions o;
  if (pool == nullptr || num_envs < 1 || toOptions(options, o) != LEAPER_ENV_OK) return LEAPER_ENV_BAD_ARGUMENT;
  std::vector<std::uint64_t> first;
  // `seeds` must hold num_envs values; NULL hands the pool an empty list.
  if (seeds != nullptr) first.assign(seeds, seeds + num_envs);
  try {
    *pool = new LeaperVecEnv(num_envs, num_threads, std::move(first), o);
  } catch (const std::invalid_argument&) {
    return LEAPER_ENV_BAD_ARGUMENT;
  } catch (const std::exception&) {
    return LEAPER_ENV_FAILED;
  }
  return LEAPER_ENV_OK;
}

void leaper_vec_env_destroy(LeaperVecEnv* pool) { delete pool; }

const char* leaper_vec_env_error(const LeaperVecEnv* pool) { return pool != nullptr ? pool->error.c_str() : "no pool"; }

int leaper_vec_env_reset(LeaperVecEnv* pool, uint8_t* obs, LeaperEnvInfo* infos) {
  return guarded(pool, true, [&] {
    // A reset has no rewards or end flags to return, so those spans point at the handle's own
    // rows.
    pool->pool.reset(batchOf(*pool, obs, nullptr, nullptr, nullptr));
    copyInfos(*pool, infos);
  });
}

int leaper_vec_env_step(LeaperVecEnv* pool, const int32_t* actions, uint8_t* obs, float* rewards,
                        uint8_t* terminated, uint8_t* truncated, LeaperEnvInfo* infos) {
  return guarded(pool, actions != nullptr, [&] {
    // One action is read for each environment, so `actions` must hold as many values as the pool's
    // size.
    pool->pool.step({actions, static_cast<std::size_t>(pool->pool.size())},
                    batchOf(*pool, obs, rewards, terminated, truncated));
    copyInfos(*pool, infos);
  });
}

}  // extern "C"
