// The C interface over the environment and the pool: exceptions become codes and a stored text.
#include "env/leaper_env.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "env/environment.hpp"
#include "env/vec_env.hpp"

using leaper::env::Action;
using leaper::env::Environment;
using leaper::env::EnvOptions;
using leaper::env::ObsType;

// Carries C calls over to C++ objects held behind opaque handles. An environment or pool handle
// also keeps an error text, which guarded fills when a reset or step throws and clears when it
// succeeds. A single environment's outputs are copied out after its call returns, while a pool
// gets the caller's arrays as one batch. Each handle made by a create or clone call is freed by
// its matching destroy call.
struct LeaperEnv {
  explicit LeaperEnv(const EnvOptions& o) : env(o) {}
  Environment env;
  std::string error;
};

struct LeaperEnvState {
  leaper::env::Snapshot snapshot;
};

// Members are built in declaration order, so rewards must stay declared ahead of the arrays sized
// from it. obs starts empty and is sized in batchOf when a caller leaves it out.
struct LeaperVecEnv {
  LeaperVecEnv(int n, int threads, std::vector<std::uint64_t> seeds, const EnvOptions& o)
      : pool(n, threads, std::move(seeds), o), rewards(static_cast<std::size_t>(n)), terminated(rewards.size()),
        truncated(rewards.size()), infos(rewards.size() * leaper::env::kInfoFields) {}
  leaper::env::VecEnv pool;
  std::string error;
  // Rows for the arrays a caller leaves out.
  std::vector<float> rewards;
  std::vector<std::uint8_t> terminated, truncated, obs;
  std::vector<std::int32_t> infos;
};

namespace {

constexpr int kObsTypes = 4;

// A null pointer leaves out as the caller built it, here with the defaults of EnvOptions.
int toOptions(const LeaperEnvOptions* in, EnvOptions& out) {
  if (in == nullptr) return LEAPER_ENV_OK;
  // checkOptions does not look at the observation type, so it is tested here before the cast: 3
  // passes, 4 is refused.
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

// Runs the call, turning its exception into a code and the owner's error text.
template <class F>
int guarded(std::string& error, F&& call) {
  try {
    call();
    error.clear();
    return LEAPER_ENV_OK;
  } catch (const std::invalid_argument& e) {
    // invalid_argument derives from logic_error, so its handler must come first, or a bad argument
    // would be reported as BAD_ORDER.
    error = e.what();
    return LEAPER_ENV_BAD_ARGUMENT;
  } catch (const std::logic_error& e) {
    error = e.what();
    return LEAPER_ENV_BAD_ORDER;
  } catch (const std::exception& e) {
    error = e.what();
    return LEAPER_ENV_FAILED;
  }
}

void writeInfo(const Environment& env, LeaperEnvInfo* info) {
  if (info == nullptr) return;
  const auto i = env.info();
  *info = LeaperEnvInfo{i.lives, i.level, i.score, i.countdown, i.homesFilled};
}

void writeObs(const Environment& env, std::uint8_t* obs) {
  // The C caller passes no length: the buffer must hold observationBytes of the environment's own
  // type.
  if (obs != nullptr) env.observe({obs, leaper::env::observationBytes(env.options().obsType)});
}


// Null arrays are replaced by the pool's own rows. Infos go to the pool's array in either case,
// and copyInfos hands them on afterwards.
leaper::env::Batch batchOf(LeaperVecEnv& v, uint8_t* obs, float* rewards, uint8_t* terminated,
                           uint8_t* truncated) {
  const auto n = static_cast<std::size_t>(v.pool.size());
  const std::size_t bytes = n * leaper::env::observationBytes(v.pool.options().obsType);
  if (obs == nullptr) {
    // Eight environments with the State type need 8 * 28 = 224 bytes.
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
    // Fields are read in the order lives, level, score, countdown, homes filled, which the pool's
    // rows must keep.
    const std::int32_t* row = v.infos.data() + i * leaper::env::kInfoFields;
    infos[i] = LeaperEnvInfo{row[0], row[1], row[2], row[3], row[4]};
  }
}

}  // namespace

extern "C" {

void leaper_env_default_options(LeaperEnvOptions* o) {
  const EnvOptions d;
  *o = LeaperEnvOptions{static_cast<int>(d.obsType), d.skill, d.speed, d.frameskip, d.repeatActionProbability,
                        d.maxEpisodeSteps};
}

size_t leaper_env_observation_bytes(int obs_type) {
  if (obs_type < 0 || obs_type >= kObsTypes) return 0;
  return leaper::env::observationBytes(static_cast<ObsType>(obs_type));
}

int leaper_env_create(const LeaperEnvOptions* options, LeaperEnv** env) {
  EnvOptions o;
  // No handle exists yet to hold a text, so a failed create gives just its code and leaves *env
  // unwritten.
  if (env == nullptr || toOptions(options, o) != LEAPER_ENV_OK) return LEAPER_ENV_BAD_ARGUMENT;
  try {
    *env = new LeaperEnv(o);
  } catch (const std::exception&) {
    return LEAPER_ENV_FAILED;
  }
  return LEAPER_ENV_OK;
}

void leaper_env_destroy(LeaperEnv* env) { delete env; }

// The pointer looks into the handle's string, so copy the text before the next call on the handle
// or its destruction.
const char* leaper_env_error(const LeaperEnv* env) { return env != nullptr ? env->error.c_str() : ""; }

int leaper_env_reset(LeaperEnv* env, uint64_t seed, int use_seed, uint8_t* obs, LeaperEnvInfo* info) {
  return guarded(env->error, [&] {
    env->env.reset(use_seed != 0 ? std::optional<std::uint64_t>{seed} : std::nullopt);
    writeObs(env->env, obs);
    writeInfo(env->env, info);
  });
}

int leaper_env_step(LeaperEnv* env, int action, uint8_t* obs, float* reward, int* terminated, int* truncated,
                    LeaperEnvInfo* info) {
  return guarded(env->error, [&] {
    // Any int fits the enum's int base, and Environment::step refuses one outside 0-4. When it
    // throws, the outputs below stay unwritten.
    const auto r = env->env.step(static_cast<Action>(action));
    writeObs(env->env, obs);
    if (reward != nullptr) *reward = r.reward;
    if (terminated != nullptr) *terminated = r.terminated ? 1 : 0;
    if (truncated != nullptr) *truncated = r.truncated ? 1 : 0;
    writeInfo(env->env, info);
  });
}

int leaper_env_render(const LeaperEnv* env, uint8_t* rgb) {
  // The handle is const, so the text is dropped and the code alone tells the failure, such as
  // BAD_ORDER before the first reset.
  std::string ignored;
  return guarded(ignored, [&] { env->env.observe(ObsType::Rgb, {rgb, leaper::env::observationBytes(ObsType::Rgb)}); });
}

int leaper_env_clone_state(const LeaperEnv* env, LeaperEnvState** state) {
  std::string ignored;
  return guarded(ignored, [&] { *state = new LeaperEnvState{env->env.cloneState()}; });
}

int leaper_env_restore_state(LeaperEnv* env, const LeaperEnvState* state) {
  // Also works before any reset, since restoreState builds a machine when there is none. A
  // snapshot holds no options, so this environment's own frameskip and step limit apply from here.
  return guarded(env->error, [&] { env->env.restoreState(state->snapshot); });
}

void leaper_env_state_destroy(LeaperEnvState* state) { delete state; }

int leaper_vec_env_create(int num_envs, int num_threads, const uint64_t* seeds, const LeaperEnvOptions* options,
                          LeaperVecEnv** pool) {
  EnvOptions o;
  if (pool == nullptr || num_envs < 1 || toOptions(options, o) != LEAPER_ENV_OK) return LEAPER_ENV_BAD_ARGUMENT;
  std::vector<std::uint64_t> first;
  // The seeds are copied, so the caller's array may go once the call returns; null passes on an
  // empty list.
  if (seeds != nullptr) first.assign(seeds, seeds + num_envs);
  std::string error;
  return guarded(error, [&] { *pool = new LeaperVecEnv(num_envs, num_threads, std::move(first), o); });
}

void leaper_vec_env_destroy(LeaperVecEnv* pool) { delete pool; }

const char* leaper_vec_env_error(const LeaperVecEnv* pool) { return pool != nullptr ? pool->error.c_str() : ""; }


int leaper_vec_env_reset(LeaperVecEnv* pool, uint8_t* obs, LeaperEnvInfo* infos) {
  return guarded(pool->error, [&] {
    pool->pool.reset(batchOf(*pool, obs, nullptr, nullptr, nullptr));
    copyInfos(*pool, infos);
  });
}

int leaper_vec_env_step(LeaperVecEnv* pool, const int32_t* actions, uint8_t* obs, float* rewards,
                        uint8_t* terminated, uint8_t* truncated, LeaperEnvInfo* infos) {
  return guarded(pool->error, [&] {
    // The span takes its length from the pool, so actions must hold one entry per environment.
    pool->pool.step({actions, static_cast<std::size_t>(pool->pool.size())},
                    batchOf(*pool, obs, rewards, terminated, truncated));
    copyInfos(*pool, infos);
  });
}

}  // extern "C"
