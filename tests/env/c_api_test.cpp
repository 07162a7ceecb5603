// The C interface's refusals: a NULL handle or buffer is an error code, never a crash, and a handle called from
// two threads at once refuses the second call.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "env/leaper_env.h"

namespace {

// Checks the C interface from two sides: refusals on a single thread and refusals under
// contention. Handles builds an environment, a saved state and a pool that are ready to use, and
// its destructor releases them. The misuse test runs a table of bad calls against them and then
// makes good calls, to show a refusal leaves the handles working. The two cross-thread tests pass
// a call to raceOn, which runs it on two threads and counts the codes returned.
struct Handles {
  Handles() {
    leaper_env_default_options(&options);
    // Must follow the defaults call, which would otherwise overwrite it.
    options.obs_type = LEAPER_OBS_STATE;
    EXPECT_EQ(leaper_env_create(&options, &env), LEAPER_ENV_OK);
    EXPECT_EQ(leaper_env_reset(env, 1, 1, nullptr, nullptr), LEAPER_ENV_OK);
    // The reset comes first because an environment that was never reset has no state to clone.
    EXPECT_EQ(leaper_env_clone_state(env, &state), LEAPER_ENV_OK);
    EXPECT_EQ(leaper_vec_env_create(2, 1, nullptr, &options, &pool), LEAPER_ENV_OK);
    EXPECT_EQ(leaper_vec_env_reset(pool, nullptr, nullptr), LEAPER_ENV_OK);
  }
  ~Handles() {
    leaper_env_state_destroy(state);
    leaper_env_destroy(env);
    leaper_vec_env_destroy(pool);
  }
  // A copy would hold the same three pointers, and its destructor would destroy them a second
  // time.
  Handles(const Handles&) = delete;
  Handles& operator=(const Handles&) = delete;
  LeaperEnvOptions options{};
  LeaperEnv* env = nullptr;
  LeaperEnvState* state = nullptr;
  LeaperVecEnv* pool = nullptr;
};

TEST(CApiMisuse, NullPointersAndBadActionsAreErrorCodes) {
  Handles h;
  const std::int32_t actions[2] = {0, 0};
  // Only the second entry is bad, so the error text must name environment 1, counting from 0, and
  // the value 5.
  const std::int32_t outOfRange[2] = {0, 5};
  std::uint8_t rgb[200 * 320 * 3];
  struct Case {
    const char* call;
    std::function<int()> run;
  };
  // The {0, 5} case stays last: the check after the loop reads the pool's error text, and a later
  // refusal on the pool could replace it.
  const std::vector<Case> cases{
      {"default_options(NULL)", [] { return leaper_env_default_options(nullptr); }},
      {"create(options, NULL)", [&] { return leaper_env_create(&h.options, nullptr); }},
      {"reset(NULL, ...)", [] { return leaper_env_reset(nullptr, 1, 1, nullptr, nullptr); }},
      {"step(NULL, ...)", [] { return leaper_env_step(nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {"step(env, -1)", [&] { return leaper_env_step(h.env, -1, nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {"step(env, 5)", [&] { return leaper_env_step(h.env, 5, nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {"render(NULL, rgb)", [&] { return leaper_env_render(nullptr, rgb); }},
      {"render(env, NULL)", [&] { return leaper_env_render(h.env, nullptr); }},
      {"clone_state(NULL, ...)", [&] { return leaper_env_clone_state(nullptr, &h.state); }},
      {"clone_state(env, NULL)", [&] { return leaper_env_clone_state(h.env, nullptr); }},
      {"restore_state(NULL, state)", [&] { return leaper_env_restore_state(nullptr, h.state); }},
      {"restore_state(env, NULL)", [&] { return leaper_env_restore_state(h.env, nullptr); }},
      {"vec_env_create(..., NULL)", [&] { return leaper_vec_env_create(2, 1, nullptr, &h.options, nullptr); }},
      {"vec_env_reset(NULL, ...)", [] { return leaper_vec_env_reset(nullptr, nullptr, nullptr); }},
      {"vec_env_step(NULL, ...)",
       [&] { return leaper_vec_env_step(nullptr, actions, nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {"vec_env_step(pool, NULL, ...)",
       [&] { return leaper_vec_env_step(h.pool, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {"vec_env_step(pool, {0, 5})",
       [&] { return leaper_vec_env_step(h.pool, outOfRange, nullptr, nullptr, nullptr, nullptr, nullptr); }},
  };
  for (const Case& c : cases) EXPECT_EQ(c.run(), LEAPER_ENV_BAD_ARGUMENT) << c.call;
  // The texts say what was wrong; the handles still work.
  EXPECT_NE(std::string(leaper_vec_env_error(h.pool)).find("environment 1 was given 5"), std::string::npos);
  EXPECT_STRNE(leaper_env_error(nullptr), "");
  EXPECT_EQ(leaper_env_step(h.env, LEAPER_UP, nullptr, nullptr, nullptr, nullptr, nullptr), LEAPER_ENV_OK);
  EXPECT_EQ(leaper_vec_env_step(h.pool, actions, nullptr, nullptr, nullptr, nullptr, nullptr), LEAPER_ENV_OK);
  // Destroying NULL must simply return. Handles relies on this when a create call fails and leaves
  // its pointer null.
  leaper_env_destroy(nullptr);
  leaper_vec_env_destroy(nullptr);
  leaper_env_state_destroy(nullptr);
}

// Two threads calling one handle, each until it has made a few hundred calls and some call was refused: every
// call is done or refused with LEAPER_ENV_BUSY.
template <class Call>
void raceOn(Call call) {
  constexpr int kCalls = 300;
  // Bounds the loop when no call is ever refused, so the test fails on the busy count instead of
  // running forever.
  constexpr int kAtMost = 100000;
  std::atomic<int> ok{0}, busy{0}, other{0};
  // Holds each thread until both have started, so that their calls overlap.
  std::latch start(2);
  const auto caller = [&] {
    start.arrive_and_wait();
    // The busy count is shared, so a refusal in either thread releases both. If the first comes at
    // k = 20, both still go on to 300; if it comes at k = 450, both stop at their next check.
    for (int k = 0; k < kAtMost && (k < kCalls || busy == 0); ++k) {
      const int code = call();
      (code == LEAPER_ENV_OK ? ok : code == LEAPER_ENV_BUSY ? busy : other)++;
    }
  };
  {
    // Leaving this block joins both threads, so the counts below are final.
    std::jthread a(caller), b(caller);
  }
  EXPECT_EQ(other, 0);
  // Each thread makes at least 300 calls, so together at least 600 were done or refused.
  EXPECT_GE(ok + busy, 2 * kCalls);
  EXPECT_GT(busy, 0);
}

TEST(CApiCrossThread, ASecondThreadsCallIntoAPoolIsRefused) {
  constexpr int kEnvs = 16;
  LeaperEnvOptions options;
  leaper_env_default_options(&options);
  LeaperVecEnv* pool = nullptr;
  ASSERT_EQ(leaper_vec_env_create(kEnvs, 2, nullptr, &options, &pool), LEAPER_ENV_OK);
  ASSERT_EQ(leaper_vec_env_reset(pool, nullptr, nullptr), LEAPER_ENV_OK);
  const std::vector<std::int32_t> actions(kEnvs, LEAPER_NOOP);
  raceOn([&] {
    // Both threads run this same lambda, so the output buffers are local to each call; only the
    // pool and the read-only actions are shared.
    std::vector<std::uint8_t> obs(kEnvs * leaper_env_observation_bytes(LEAPER_OBS_SCREEN));
    std::vector<LeaperEnvInfo> infos(kEnvs);
    return leaper_vec_env_step(pool, actions.data(), obs.data(), nullptr, nullptr, nullptr, infos.data());
  });
  leaper_vec_env_destroy(pool);
}

TEST(CApiCrossThread, ASecondThreadsCallIntoAnEnvironmentIsRefused) {
  Handles h;
  raceOn([&] {
    std::vector<std::uint8_t> rgb(leaper_env_observation_bytes(LEAPER_OBS_RGB));
    int code = leaper_env_render(h.env, rgb.data());
    // Restoring changes the environment while the other thread may be rendering it. A refused
    // render skips this, so its busy code is the one counted.
    if (code == LEAPER_ENV_OK) code = leaper_env_restore_state(h.env, h.state);
    return code;
  });
}

}  // namespace
