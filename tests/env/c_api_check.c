/* The C interface from C: options, a short episode, a snapshot that continues identically, and the pool. */
#include <stdio.h>
#include <string.h>

#include "leaper_env.h"

/* Drives one environment through refusals, a reset, a scoring hop and a snapshot replay, then
   steps a pool of two with the same options. Each check depends on the state the earlier ones
   left, so their order matters. The first check that fails prints its reason and ends the program
   with status 1, which a calling test runner can see. */
static int fail(const char* what) {
  fprintf(stderr, "c_api_check: %s\n", what);
  return 1;
}

int main(void) {
  LeaperEnvOptions options;
  LeaperEnv* env = NULL;
  LeaperEnvState* state = NULL;
  LeaperVecEnv* pool = NULL;
  LeaperEnvInfo info;
  /* Static storage keeps these 64 KiB off the stack; the batch has room for one observation from
     each of the pool's two environments. */
  static uint8_t first[16384], second[16384], batch[2 * 16384];
  float reward = 0.0F;
  int terminated = 0, truncated = 0, i;
  const int32_t actions[2] = {LEAPER_UP, LEAPER_NOOP};
  uint8_t done[2], cut[2];
  float rewards[2];
  LeaperEnvInfo infos[2];

  leaper_env_default_options(&options);
  options.obs_type = LEAPER_OBS_VRAM;
  /* Without random repeats the chosen action is the one played, so the exact rewards below can be
     expected. */
  options.repeat_action_probability = 0.0;
  options.skill = 9;
  if (leaper_env_create(&options, &env) != LEAPER_ENV_BAD_ARGUMENT) return fail("skill 9 was taken");
  options.skill = 1;
  if (leaper_env_create(&options, &env) != LEAPER_ENV_OK) return fail("create");
  if (leaper_env_step(env, LEAPER_UP, NULL, NULL, NULL, NULL, NULL) != LEAPER_ENV_BAD_ORDER)
    return fail("a step before reset was taken");
  if (leaper_env_reset(env, 4200, 1, first, &info) != LEAPER_ENV_OK) return fail(leaper_env_error(env));
  if (info.lives != 5 || info.level != 1) return fail("the first info");
  /* The refused action must leave the game as it was: the next hop still has to bring the score to
     exactly 20. */
  if (leaper_env_step(env, 7, NULL, NULL, NULL, NULL, NULL) != LEAPER_ENV_BAD_ARGUMENT) return fail("action 7");
  if (leaper_env_step(env, LEAPER_UP, NULL, &reward, &terminated, &truncated, &info) != LEAPER_ENV_OK)
    return fail(leaper_env_error(env));
  if (reward != 20.0F || terminated || truncated || info.score != 20) return fail("a hop up scores 20");
  if (leaper_env_clone_state(env, &state) != LEAPER_ENV_OK) return fail("clone");
  /* Each step overwrites the buffer, so only the screen after the thirtieth step is kept for the
     comparison. */
  for (i = 0; i < 30; ++i) leaper_env_step(env, i % 3 == 0 ? LEAPER_LEFT : LEAPER_UP, first, NULL, NULL, NULL, NULL);
  if (leaper_env_restore_state(env, state) != LEAPER_ENV_OK) return fail("restore");
  /* The same actions as before the restore, left on every third step and up otherwise, so any
     difference comes from the state. */
  for (i = 0; i < 30; ++i) leaper_env_step(env, i % 3 == 0 ? LEAPER_LEFT : LEAPER_UP, second, NULL, NULL, NULL, NULL);
  if (memcmp(first, second, sizeof first) != 0) return fail("the restored state went another way");
  leaper_env_state_destroy(state);
  leaper_env_destroy(env);

  {
    const uint64_t seeds[2] = {4200, 99};
    if (leaper_vec_env_create(2, 2, seeds, &options, &pool) != LEAPER_ENV_OK) return fail("pool");
  }
  if (leaper_vec_env_reset(pool, batch, infos) != LEAPER_ENV_OK) return fail(leaper_vec_env_error(pool));
  if (leaper_vec_env_step(pool, actions, batch, rewards, done, cut, infos) != LEAPER_ENV_OK)
    return fail(leaper_vec_env_error(pool));
  /* Up in the first environment and no move in the second give 20 and 0, which shows that actions
     and rewards keep their index. */
  if (rewards[0] != 20.0F || rewards[1] != 0.0F || infos[0].score != 20) return fail("the pool's rewards");
  leaper_vec_env_destroy(pool);
  puts("c_api_check: ok");
  return 0;
}
