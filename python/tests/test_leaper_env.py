"""The Python module: the Gymnasium interface, its spaces without gymnasium, snapshots, and the pool's rows
against environments stepped alone."""

import copy
import os
import pickle
import subprocess
import tempfile
import threading

import numpy as np
import pytest

import leaper_env


def play(env, actions):
    """What the environment gives for the actions, up to the episode's end: observations, rewards, ends."""
    out = []
    for a in actions:
        obs, reward, terminated, truncated, _ = env.step(a)
        out.append((obs.tobytes(), reward, terminated))
        if terminated or truncated:
            break
    return out


def test_reset_and_step_follow_the_gymnasium_interface():
    env = leaper_env.LeaperEnv(repeat_action_probability=0.0, render_mode="rgb_array")
    obs, info = env.reset(seed=4200)
    assert obs.shape == (200, 320) and obs.dtype == np.uint8
    assert env.observation_space.contains(obs)
    assert info == {"lives": 5, "level": 1, "score": 0, "countdown": 80, "homes_filled": 0, "frog_row": 12,
                    "frog_column": 120}
    obs, reward, terminated, truncated, info = env.step(1)
    assert (reward, terminated, truncated) == (20.0, False, False)
    assert info["score"] == 20 and info["countdown"] == 79 and info["frog_row"] == 11
    assert env.action_space.n == 5 and env.action_space.contains(4) and not env.action_space.contains(5)
    assert env.get_action_meanings() == ["NOOP", "UP", "RIGHT", "LEFT", "DOWN"]
    frame = env.render()
    assert frame.shape == (200, 320, 3)
    palette = np.array([[0, 0, 0], [0, 0xAA, 0], [0xAA, 0, 0], [0xAA, 0x55, 0]], np.uint8)
    assert np.array_equal(frame, palette[obs])
    env.close()


@pytest.mark.parametrize("obs_type,shape,dtype", [
    ("screen", (200, 320), np.uint8),
    ("vram", (16384,), np.uint8),
    ("rgb", (200, 320, 3), np.uint8),
    ("state", (7,), np.int32),
    ("ram", (364,), np.int32),
])
def test_observation_types_have_their_spaces(obs_type, shape, dtype):
    env = leaper_env.LeaperEnv(obs_type=obs_type)
    obs, _ = env.reset(seed=1)
    assert obs.shape == shape and obs.dtype == dtype
    assert env.observation_space.shape == shape and env.observation_space.dtype == dtype
    assert env.observation_space.contains(obs)
    sample = env.observation_space.sample()
    assert env.observation_space.contains(sample)


def test_state_vector_and_info_agree_and_stay_within_the_bounds():
    env = leaper_env.LeaperEnv(obs_type="state", skill=4, repeat_action_probability=0.0)
    rng = np.random.default_rng(3)
    seen = set()
    for seed in range(6):
        obs, info = env.reset(seed=seed)
        terminated = truncated = False
        while not (terminated or truncated):
            assert env.observation_space.contains(obs), obs
            row, x, countdown, lives, level, homes, score = obs.tolist()
            assert (row, x, countdown, lives, level, homes, score) == (
                info["frog_row"], info["frog_column"], info["countdown"], info["lives"], info["level"],
                info["homes_filled"], info["score"])
            seen.add(row)
            obs, _, terminated, truncated, info = env.step(int(rng.choice(5, p=[0.1, 0.5, 0.15, 0.15, 0.1])))
    assert len(seen) > 6  # the frog went a good way up


def test_render_mode_is_none_by_default_and_rgb_array_the_one_mode():
    env = leaper_env.LeaperEnv(obs_type="state")
    env.reset(seed=3)
    assert env.render_mode is None and env.render() is None
    assert leaper_env.LeaperEnv.metadata["render_modes"] == ["rgb_array"]
    for bad in ["human", "ansi", "rgb"]:
        with pytest.raises(ValueError, match="render_mode"):
            leaper_env.LeaperEnv(render_mode=bad)
        with pytest.raises(ValueError, match="render_mode"):
            leaper_env.VectorEnv(2, render_mode=bad)
    pool = leaper_env.VectorEnv(2, num_threads=1, obs_type="state", render_mode="rgb_array")
    pool.reset(seed=3)
    frames = pool.render()
    assert len(frames) == 2 and frames[0].shape == (200, 320, 3)
    env = leaper_env.LeaperEnv(render_mode="rgb_array")
    env.reset(seed=3)
    assert np.array_equal(frames[0], env.render())


def test_restored_state_continues_identically():
    env = leaper_env.LeaperEnv(obs_type="vram")
    env.reset(seed=31)
    for _ in range(20):
        env.step(0)
    state = env.clone_state()
    actions = np.random.default_rng(1).integers(0, 5, 200)
    first = play(env, actions)
    env.restore_state(state)
    assert play(env, actions) == first


def test_a_snapshot_pickles_and_copies_and_continues_identically():
    env = leaper_env.LeaperEnv(obs_type="ram", frameskip=2, skill=2)
    env.reset(seed=77)
    rng = np.random.default_rng(4)
    for _ in range(40):
        env.step(int(rng.integers(5)))
    state = env.clone_state()
    actions = rng.integers(0, 5, 150).tolist()
    first = play(env, actions)
    for copied in (pickle.loads(pickle.dumps(state)), copy.deepcopy(state),
                   leaper_env.State.from_bytes(state.to_bytes())):
        other = leaper_env.LeaperEnv(obs_type="ram", frameskip=2, skill=2)
        other.restore_state(copied)
        assert other.episode_steps == 40 and other.episode_seed == 77
        assert play(other, actions) == first
    for bad in [b"", b"LEAPSNAP", state.to_bytes()[:-1], b"X" + state.to_bytes()[1:]]:
        with pytest.raises(ValueError, match="snapshot"):
            leaper_env.State.from_bytes(bad)


def test_step_limit_truncates_and_options_are_checked():
    env = leaper_env.LeaperEnv(obs_type="state", max_episode_steps=3)
    env.reset(seed=2)
    assert [env.step(0)[3] for _ in range(3)] == [False, False, True]
    with pytest.raises(RuntimeError):
        env.step(0)
    for bad in [dict(obs_type="pixels"), dict(skill=0), dict(speed=501), dict(frameskip=0),
                dict(repeat_action_probability=2.0), dict(max_episode_steps=0)]:
        with pytest.raises(ValueError):
            leaper_env.LeaperEnv(**bad)


@pytest.mark.parametrize("action,error", [
    (1.7, TypeError), (1.0, TypeError), ("1", TypeError), (True, TypeError), (np.bool_(False), TypeError),
    (np.float32(2), TypeError), (None, TypeError), (np.array([1]), TypeError),
    (5, ValueError), (-1, ValueError), (2**33, ValueError), (np.int64(-3), ValueError), (np.uint64(2**63), ValueError),
])
def test_a_step_refuses_what_is_not_an_action(action, error):
    env = leaper_env.LeaperEnv(obs_type="state", repeat_action_probability=0.0)
    env.reset(seed=1)
    with pytest.raises(error, match="action"):
        env.step(action)
    # Refused before anything ran: the next step is the episode's first.
    for good in (np.int8(1), np.uint64(0), np.array(2), 3):
        env.step(good)
    assert env.episode_steps == 4


@pytest.mark.parametrize("actions,error,message", [
    (np.array([1.0, 2.0, 0.0]), TypeError, "float64"),
    ([1.5, 0, 0], TypeError, "float64"),
    (np.array([True, False, True]), TypeError, "bool"),
    (["1", "0", "0"], TypeError, "integers"),
    ([2**33, 0, 0], ValueError, "environment 0 was given 8589934592"),
    (np.array([0, 0, 2**40], np.int64), ValueError, "environment 2"),
    (np.array([0, 2**64 - 1, 0], np.uint64), ValueError, "environment 1"),
    ([0, -1, 0], ValueError, "environment 1 was given -1"),
    (np.zeros(2, np.int32), ValueError, "each of the 3"),
    (np.zeros((3, 1), np.int32), ValueError, "each of the 3"),
    (object(), TypeError, "actions"),
])
def test_a_pool_step_refuses_what_is_not_one_action_each(actions, error, message):
    pool = leaper_env.VecEnv(3, num_threads=2, seeds=[1, 2, 3], obs_type="state", repeat_action_probability=0.0)
    pool.reset()
    with pytest.raises(error, match=message):
        pool.step(actions)
    # Integers of any width and sign, as arrays or lists, are taken.
    for good in (np.array([1, 1, 1], np.uint8), [1, 1, 1], np.array([1, 1, 1], np.int64)):
        pool.step(good)
    assert pool.step(np.ones(3, np.int16))[1].tolist() == [20.0] * 3


def test_calls_into_one_pool_from_two_threads_are_refused_not_raced():
    pool = leaper_env.VecEnv(32, num_threads=2, obs_type="screen", repeat_action_probability=0.0)
    pool.reset(seed=1)
    outcomes = {"ran": 0, "refused": 0, "other": []}
    start = threading.Barrier(2)

    def caller():
        start.wait()
        for _ in range(200):
            try:
                obs = pool.step(np.zeros(32, np.int32))[0]
                assert obs.shape == (32, 200, 320)
                outcomes["ran"] += 1
            except RuntimeError as refusal:
                assert "another thread" in str(refusal)
                outcomes["refused"] += 1
            except Exception as error:  # noqa: BLE001 - any other failure is the test's finding
                outcomes["other"].append(error)

    threads = [threading.Thread(target=caller) for _ in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert outcomes["other"] == []
    assert outcomes["ran"] + outcomes["refused"] == 400 and outcomes["refused"] > 0


def test_a_closed_environment_refuses_every_call():
    env = leaper_env.LeaperEnv(obs_type="state")
    env.reset(seed=1)
    state = env.clone_state()
    env.close()
    env.close()  # closing again is harmless
    calls = [lambda: env.reset(seed=1), lambda: env.step(0), env.render, env.clone_state,
             lambda: env.restore_state(state), lambda: env.clock_ns, lambda: env.episode_seed,
             lambda: env.episode_steps, env.get_action_meanings, lambda: env.time_of_day]
    for call in calls:
        with pytest.raises(RuntimeError, match="closed"):
            call()

    pool = leaper_env.VecEnv(2, num_threads=2, obs_type="state")
    pool.reset()
    pool.close()
    pool.close()
    for call in [pool.reset, lambda: pool.step([0, 0]), lambda: pool.num_threads]:
        with pytest.raises(RuntimeError, match="closed"):
            call()


@pytest.mark.parametrize("seed,error", [(1.5, TypeError), ("7", TypeError), (True, TypeError), (-1, ValueError),
                                        (2**64, ValueError)])
def test_a_seed_is_a_whole_number_from_zero(seed, error):
    with pytest.raises(error, match="seed"):
        leaper_env.LeaperEnv(obs_type="state").reset(seed=seed)
    with pytest.raises(error, match="seed"):
        leaper_env.VecEnv(2, num_threads=1, obs_type="state").reset(seed=[0, seed])


def test_pool_rows_are_the_environments_stepped_alone():
    seeds = [1, 4200, 99, 8639999]
    pool = leaper_env.VecEnv(4, num_threads=2, seeds=seeds, obs_type="screen", max_episode_steps=120)
    alone = [leaper_env.LeaperEnv(obs_type="screen", max_episode_steps=120) for _ in seeds]
    obs, info = pool.reset()
    assert obs.shape == (4, 200, 320)
    for i, (env, seed) in enumerate(zip(alone, seeds)):
        o, _ = env.reset(seed=seed)
        assert np.array_equal(obs[i], o)
    done = [False] * 4
    rng = np.random.default_rng(5)
    resets = 0
    for _ in range(300):
        actions = rng.integers(0, 5, 4).astype(np.int32)
        obs, rewards, terminated, truncated, info = pool.step(actions)
        for i, env in enumerate(alone):
            if done[i]:
                o, inf = env.reset()
                r, t, tr = 0.0, False, False
                resets += 1
            else:
                o, r, t, tr, inf = env.step(actions[i])
            done[i] = t or tr
            assert np.array_equal(obs[i], o)
            assert (rewards[i], terminated[i], truncated[i]) == (r, t, tr)
            assert info["lives"][i] == inf["lives"] and info["score"][i] == inf["score"]
    assert resets > 0
    with pytest.raises(ValueError):
        pool.step(np.zeros(3, np.int32))


def test_pool_reset_with_a_seed_gives_each_environment_its_own_game():
    pool = leaper_env.VecEnv(3, num_threads=3, obs_type="vram", repeat_action_probability=0.0)
    obs, _ = pool.reset(seed=4000)
    for i in range(3):
        alone = leaper_env.LeaperEnv(obs_type="vram")
        assert np.array_equal(obs[i], alone.reset(seed=4000 + i)[0])
    obs, _ = pool.reset(seed=[7000, 7000 + leaper_env.GAME_COUNT, 100])
    assert np.array_equal(obs[0], obs[1])
    with pytest.raises(ValueError):
        pool.reset(seed=[1, 2])


def test_a_pools_default_seeds_are_distinct_games():
    pool = leaper_env.VecEnv(64, num_threads=2, obs_type="vram", repeat_action_probability=0.0)
    pool.reset()
    # The lanes differ from game to game: after some steps of waiting, every environment's screen is its own.
    for _ in range(30):
        obs = pool.step(np.zeros(64, np.int64))[0]
    assert len({row.tobytes() for row in obs}) == 64


def test_episode_is_the_programs_game():
    """The same keys at the same reads in the real program show the same screen at each read."""
    binary = os.environ.get("LEAPER_BINARY")
    if not binary:
        pytest.skip("LEAPER_BINARY is not set")
    env = leaper_env.LeaperEnv(obs_type="vram", repeat_action_probability=0.0)
    obs, _ = env.reset(seed=4321)
    assert env.time_of_day == "00:12:01.00"  # game 4321 mod 3,600 = 721 = 12 minutes and 1 second
    names = ["", "Up", "Right", "Left", "Down"]
    lines = ['0 "k1"', "0 Enter", '0 "100"', "0 Enter"]
    screens = [obs]
    rng = np.random.default_rng(0)
    for k in range(120):
        read_ms = env.clock_ns // 1_000_000
        lines.append(f"{read_ms + 1} vram s{k}")
        action = int(rng.integers(0, 5))
        if action:
            lines.insert(len(lines) - 1, f"{read_ms} {names[action]}")
        obs, _, terminated, _, _ = env.step(action)
        if terminated:
            break
        screens.append(obs)
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "s.txt"), "w") as script:
            script.write("\n".join(lines) + "\n")
        subprocess.run([binary, "--headless", "--script", "s.txt", "--clock", env.time_of_day], cwd=folder,
                       capture_output=True, check=False)
        dumps = sum(1 for line in lines if " vram " in line)
        assert dumps > 50
        for k in range(dumps):
            with open(os.path.join(folder, f"s{k}"), "rb") as dump:
                assert dump.read() == screens[k].tobytes(), f"control read {k}"


INFO_KEYS = ("lives", "level", "score", "countdown", "homes_filled", "frog_row", "frog_column", "env_id")


def test_vector_env_follows_the_gymnasium_vector_interface():
    n = 4
    vec = leaper_env.VectorEnv(n, num_threads=2, obs_type="state", repeat_action_probability=0.0)
    assert vec.metadata["autoreset_mode"] == leaper_env.AUTORESET_MODE == "NextStep"
    assert vec.single_observation_space.shape == (7,) and vec.single_action_space.n == 5
    assert vec.observation_space.shape == (n, 7) and vec.observation_space.dtype == np.int32
    assert vec.action_space.shape == (n,) and vec.action_space.contains(vec.action_space.sample())
    assert not vec.action_space.contains(np.full(n, 5))
    obs, infos = vec.reset(seed=10)
    assert vec.observation_space.contains(obs)
    assert set(infos) == set(INFO_KEYS) | {"_" + key for key in INFO_KEYS}
    for key in INFO_KEYS:
        assert infos[key].shape == (n,) and infos["_" + key].dtype == np.bool_ and infos["_" + key].all()
    assert infos["env_id"].tolist() == list(range(n))
    obs2, rewards, terminations, truncations, infos2 = vec.step(np.ones(n, np.int64))
    assert rewards.dtype == np.float32 and rewards.tolist() == [20.0] * n
    assert terminations.dtype == truncations.dtype == np.bool_
    assert not terminations.any() and not truncations.any()
    # Each call's arrays are its own: the reset's are as they were.
    assert obs[:, 0].tolist() == [12] * n and infos["frog_row"].tolist() == [12] * n
    assert obs2[:, 0].tolist() == infos2["frog_row"].tolist() != [12] * n
    vec.close()
    assert vec.closed


def test_without_copy_a_call_hands_back_the_pools_own_arrays():
    vec = leaper_env.VectorEnv(3, num_threads=1, obs_type="state", repeat_action_probability=0.0, copy=False)
    obs, infos = vec.reset(seed=1)
    obs2, rewards, _, _, infos2 = vec.step([1, 1, 1])
    assert obs2 is obs and infos2 is infos
    assert obs[:, 0].tolist() == [11] * 3  # written again by the step
    assert vec.step([1, 1, 1])[1] is rewards


def test_a_partial_reset_resets_the_masked_environments_alone():
    vec = leaper_env.VectorEnv(3, num_threads=2, obs_type="vram", repeat_action_probability=0.0)
    vec.reset(seed=100)
    for _ in range(3):
        before, *_, stepped = vec.step([1, 1, 1])
    obs, infos = vec.reset(seed=[None, 205, None], options={"reset_mask": np.array([False, True, False])})
    assert np.array_equal(obs[[0, 2]], before[[0, 2]])
    rows = stepped["frog_row"].tolist()
    assert infos["frog_row"].tolist() == [rows[0], 12, rows[2]]
    assert infos["_frog_row"].tolist() == infos["_env_id"].tolist() == [False, True, False]
    alone = leaper_env.LeaperEnv(obs_type="vram")
    assert np.array_equal(obs[1], alone.reset(seed=205)[0])
    # An integer seed is seed + i for each environment the mask resets.
    obs, _ = vec.reset(seed=50, options={"reset_mask": np.array([False, False, True])})
    assert np.array_equal(obs[2], alone.reset(seed=52)[0])
    # The others go on where they were.
    obs, _, _, _, infos = vec.step([1, 1, 1])
    assert infos["frog_row"][1:].tolist() == [11, 11]
    for bad in [np.array([1, 0, 1]), np.array([True, False]), [1, 0, 1], "yes"]:
        with pytest.raises(ValueError, match="reset_mask"):
            vec.reset(options={"reset_mask": bad})


@pytest.mark.parametrize("copy_arrays", [True, False])
def test_the_asynchronous_mode_returns_the_first_results_back_as_stepped_alone(copy_arrays):
    seeds = [10, 11, 12, 13, 14, 15]
    vec = leaper_env.VectorEnv(6, num_threads=3, seeds=seeds, obs_type="ram", batch_size=2, max_episode_steps=40,
                               copy=copy_arrays)
    alone = [leaper_env.LeaperEnv(obs_type="ram", max_episode_steps=40) for _ in seeds]
    sent = [None] * 6  # None: a reset
    done = [False] * 6
    rng = np.random.default_rng(2)
    vec.async_reset()
    received = set()
    for _ in range(150):
        obs, rewards, terminations, truncations, infos = vec.recv()
        assert obs.shape == (2, 364) and infos["_env_id"].all()
        actions = rng.integers(0, 5, 2)
        for row, i in enumerate(infos["env_id"].tolist()):
            env = alone[i]
            if sent[i] is None:
                expected, info = env.reset(seed=seeds[i])
                reward = terminated = truncated = 0
            elif done[i]:
                expected, info = env.reset()
                reward = terminated = truncated = 0
            else:
                expected, reward, terminated, truncated, info = env.step(sent[i])
            done[i] = terminated or truncated
            assert np.array_equal(obs[row], expected) and rewards[row] == reward
            assert (terminations[row], truncations[row]) == (terminated, truncated)
            assert infos["score"][row] == info["score"]
            sent[i] = int(actions[row])
            received.add(i)
        vec.send(actions)
    assert received == set(range(6))


def test_the_asynchronous_mode_refuses_what_it_cannot_do():
    vec = leaper_env.VectorEnv(4, num_threads=2, obs_type="state", batch_size=2)
    with pytest.raises(RuntimeError, match="asynchronous"):
        vec.send([0, 0], env_id=[0, 1])
    vec.async_reset()
    with pytest.raises(RuntimeError, match="outstanding"):
        vec.step([0, 0, 0, 0])
    vec.recv()
    with pytest.raises(RuntimeError, match="not yet received"):
        vec.send([0, 0], env_id=[0, 1] if 0 not in vec._received else [2, 3])
    for bad_ids, error in [([0.0, 1.0], TypeError), ([0, 9], ValueError), ([True, False], TypeError)]:
        with pytest.raises(error, match="env_id"):
            vec.send([0, 0], env_id=bad_ids)
    with pytest.raises(ValueError, match="actions must be 0-4"):
        vec.send([0, 7])
    vec.send([1, 1])  # the refused sends sent nothing
    with pytest.raises(ValueError, match="batch_size"):
        leaper_env.VectorEnv(4, batch_size=5)


def test_with_gymnasium_installed_the_environments_are_its_own_and_registered(tmp_path):
    """Gymnasium is not in Debian's archive: a stand-in package with the names the module uses shows that the
    module takes the gymnasium path when it can import it, and that make_vec finds the pool."""
    stub = tmp_path / "gymnasium"
    (stub / "vector").mkdir(parents=True)
    (stub / "__init__.py").write_text(
        "import importlib\n"
        "from . import spaces, error, vector\n"
        "registry = {}\n"
        "class Env:\n"
        "    def reset(self, *, seed=None, options=None):\n"
        "        self.seeded = seed\n"
        "def register(id, entry_point, vector_entry_point=None):\n"
        "    registry[id] = (entry_point, vector_entry_point)\n"
        "def make_vec(id, num_envs=1, **kwargs):\n"
        "    module, name = registry[id][1].split(':')\n"
        "    return getattr(importlib.import_module(module), name)(num_envs=num_envs, **kwargs)\n")
    (stub / "error.py").write_text("class Error(Exception):\n    pass\n")
    (stub / "vector" / "__init__.py").write_text(
        "import enum\n"
        "class AutoresetMode(enum.Enum):\n"
        "    NEXT_STEP = 'NextStep'\n"
        "    SAME_STEP = 'SameStep'\n"
        "class VectorEnv:\n"
        "    closed = False\n")
    (stub / "spaces.py").write_text(
        "class Discrete:\n"
        "    def __init__(self, n):\n        self.n = n\n"
        "class MultiDiscrete:\n"
        "    def __init__(self, nvec):\n        self.nvec = nvec\n"
        "class Box:\n"
        "    def __init__(self, low, high, shape, dtype):\n"
        "        self.low, self.high, self.shape, self.dtype = low, high, shape, dtype\n")
    program = (
        "import gymnasium, leaper_env\n"
        "assert gymnasium.registry == {'Leaper-v0': ('leaper_env:LeaperEnv', 'leaper_env:VectorEnv')}\n"
        "env = leaper_env.LeaperEnv(obs_type='state')\n"
        "assert isinstance(env, gymnasium.Env)\n"
        "assert isinstance(env.action_space, gymnasium.spaces.Discrete) and env.action_space.n == 5\n"
        "assert isinstance(env.observation_space, gymnasium.spaces.Box) and env.observation_space.shape == (7,)\n"
        "assert env.observation_space.high[0] == 12\n"
        "obs, info = env.reset(seed=12)\n"
        "assert env.seeded == 12 and info['lives'] == 5\n"
        "vec = gymnasium.make_vec('Leaper-v0', num_envs=3, obs_type='state')\n"
        "assert isinstance(vec, gymnasium.vector.VectorEnv) and vec.num_envs == 3\n"
        "assert vec.metadata['autoreset_mode'] is gymnasium.vector.AutoresetMode.NEXT_STEP\n"
        "assert isinstance(vec.action_space, gymnasium.spaces.MultiDiscrete) and list(vec.action_space.nvec) == [5] * 3\n"
        "assert vec.observation_space.shape == (3, 7) and vec.observation_space.high.shape == (3, 7)\n"
        "obs, info = vec.reset(seed=1)\n"
        "assert obs.shape == (3, 7) and list(info['env_id']) == [0, 1, 2]\n"
        "vec.close()\n")
    path = os.pathsep.join([str(tmp_path), os.environ.get("PYTHONPATH", "")])
    result = subprocess.run(["/usr/bin/python3", "-c", program], env={**os.environ, "PYTHONPATH": path},
                            capture_output=True, text=True, check=False)
    assert result.returncode == 0, result.stderr
