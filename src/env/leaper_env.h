/* The learning environment's C interface: an environment (one game stepped one tick at a time), its snapshots,
 * and a pool stepped on worker threads. Every call returns LEAPER_ENV_OK or a negative code, a NULL handle or
 * a NULL buffer that the call must write included; leaper_env_error and leaper_vec_env_error give the text of
 * the last failure on that handle. An environment or a pool takes one call at a time: a call made while another
 * thread's call into the same handle runs is refused with LEAPER_ENV_BUSY (and leaves the error text alone). */
#ifndef LEAPER_ENV_H
#define LEAPER_ENV_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  LEAPER_ENV_OK = 0,
  LEAPER_ENV_BAD_ARGUMENT = -1, /* an option, action, buffer or seed list out of range */
  LEAPER_ENV_BAD_ORDER = -2,    /* a step before the first reset or after the episode's end */
  LEAPER_ENV_FAILED = -3,       /* the game stopped (a run error); the environment must be reset */
  LEAPER_ENV_BUSY = -4          /* another thread's call into the same handle is running */
};

/* Observation types. */
enum {
  LEAPER_OBS_SCREEN = 0, /* 200 x 320 colour indices 0-3, uint8 */
  LEAPER_OBS_VRAM = 1,   /* the 16,384 bytes of screen memory */
  LEAPER_OBS_RGB = 2,    /* 200 x 320 x 3 uint8 in the game's four colours */
  LEAPER_OBS_STATE = 3,  /* 7 int32: frog row, frog x, countdown, lives, level, homes filled, score */
  LEAPER_OBS_RAM = 4     /* 364 int32: the state, the 5 home bays filled, each of the 11 lanes' 32 words */
};

/* Actions. */
enum { LEAPER_NOOP = 0, LEAPER_UP = 1, LEAPER_RIGHT = 2, LEAPER_LEFT = 3, LEAPER_DOWN = 4 };

typedef struct LeaperEnvOptions {
  int obs_type;                     /* LEAPER_OBS_SCREEN */
  int skill;                        /* 1-4, default 1 */
  int speed;                        /* 1-500, default 100 */
  int frameskip;                    /* ticks per step, default 1 */
  double repeat_action_probability; /* default 0.25 */
  int64_t max_episode_steps;        /* 0: no limit (default) */
} LeaperEnvOptions;

typedef struct LeaperEnvInfo {
  int32_t lives, level, score, countdown, homes_filled;
  int32_t frog_row;    /* 0 the homes ... 12 the start strip */
  int32_t frog_column; /* the screen column of the frog's left edge, 0-319 */
} LeaperEnvInfo;

typedef struct LeaperEnv LeaperEnv;
typedef struct LeaperEnvState LeaperEnvState;
typedef struct LeaperVecEnv LeaperVecEnv;

int leaper_env_default_options(LeaperEnvOptions* options);
/* The bytes of one observation of the type, or 0 for an unknown type. */
size_t leaper_env_observation_bytes(int obs_type);

int leaper_env_create(const LeaperEnvOptions* options, LeaperEnv** env);
void leaper_env_destroy(LeaperEnv* env);
const char* leaper_env_error(const LeaperEnv* env);

/* seed: game seed mod 3,600 of the game's 3,600 (its random numbers come from the minutes and seconds of the time
 * of day: the program's game at 00:mm:ss, mm:ss being that many seconds); with use_seed 0, the next seed of the
 * sequence the last seed began. obs (observation bytes) and info may be NULL. */
int leaper_env_reset(LeaperEnv* env, uint64_t seed, int use_seed, uint8_t* obs, LeaperEnvInfo* info);
/* Any of obs, reward, terminated, truncated and info may be NULL. */
int leaper_env_step(LeaperEnv* env, int action, uint8_t* obs, float* reward, int* terminated, int* truncated,
                    LeaperEnvInfo* info);
/* The RGB picture, 200 x 320 x 3 bytes (rgb must not be NULL). */
int leaper_env_render(const LeaperEnv* env, uint8_t* rgb);

/* A snapshot of the whole machine and game; restoring it continues the episode identically. The destroy calls
 * take NULL, as free does. */
int leaper_env_clone_state(const LeaperEnv* env, LeaperEnvState** state);
int leaper_env_restore_state(LeaperEnv* env, const LeaperEnvState* state);
void leaper_env_state_destroy(LeaperEnvState* state);

/* seeds: num_envs seeds for the first episodes, or NULL; num_threads 0: one per core. */
int leaper_vec_env_create(int num_envs, int num_threads, const uint64_t* seeds, const LeaperEnvOptions* options,
                          LeaperVecEnv** pool);
void leaper_vec_env_destroy(LeaperVecEnv* pool);
const char* leaper_vec_env_error(const LeaperVecEnv* pool);
/* Arrays of num_envs rows: obs (observation bytes each), rewards, terminated, truncated (one byte each), infos,
 * each of which may be NULL; actions (0-4 each) must not be. An environment whose episode has ended is reset by
 * the next step, its action ignored. */
int leaper_vec_env_reset(LeaperVecEnv* pool, uint8_t* obs, LeaperEnvInfo* infos);
int leaper_vec_env_step(LeaperVecEnv* pool, const int32_t* actions, uint8_t* obs, float* rewards,
                        uint8_t* terminated, uint8_t* truncated, LeaperEnvInfo* infos);

#ifdef __cplusplus
}
#endif

#endif
