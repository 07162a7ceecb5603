"""The exact game as a learning environment, with the Gymnasium interface.

``LeaperEnv`` is one game stepped one game tick at a time; ``VecEnv`` steps many on C++ worker threads into
arrays it allocates once. When the ``gymnasium`` package is installed, the environment is a ``gymnasium.Env``,
uses its space classes and is registered as ``Leaper-v0``; without it, minimal spaces of the same shape serve.
"""

import operator

import numpy as np

from . import _core

__all__ = ["LeaperEnv", "VecEnv", "State", "ACTION_MEANINGS", "OBS_TYPES", "GAME_COUNT"]

State = _core.State
# The game seeds its random numbers from the minutes and seconds of the time of day: it has 3,600 games, and
# seed n plays game n mod GAME_COUNT.
GAME_COUNT = _core.GAME_COUNT

ACTION_MEANINGS = ("NOOP", "UP", "RIGHT", "LEFT", "DOWN")
OBS_TYPES = ("screen", "vram", "rgb", "state")

try:
    import gymnasium
    from gymnasium import spaces as _spaces
except ImportError:
    gymnasium = None
    _spaces = None


class Discrete:
    """The integers 0 ... n-1, as gymnasium.spaces.Discrete gives them."""

    def __init__(self, n, seed=None):
        self.n = int(n)
        self.shape = ()
        self.dtype = np.dtype(np.int64)
        self._rng = np.random.default_rng(seed)

    def seed(self, seed=None):
        self._rng = np.random.default_rng(seed)
        return [seed]

    def sample(self):
        return int(self._rng.integers(self.n))

    def contains(self, x):
        try:
            return 0 <= int(x) < self.n and int(x) == x
        except (TypeError, ValueError):
            return False

    def __repr__(self):
        return f"Discrete({self.n})"


class Box:
    """An array of the shape and type with every element in [low, high], as gymnasium.spaces.Box gives it."""

    def __init__(self, low, high, shape, dtype, seed=None):
        self.shape = tuple(shape)
        self.dtype = np.dtype(dtype)
        self.low = np.full(self.shape, low, dtype=self.dtype)
        self.high = np.full(self.shape, high, dtype=self.dtype)
        self._rng = np.random.default_rng(seed)

    def seed(self, seed=None):
        self._rng = np.random.default_rng(seed)
        return [seed]

    def sample(self):
        return self._rng.integers(self.low, self.high, endpoint=True, dtype=self.dtype)

    def contains(self, x):
        x = np.asarray(x)
        return x.shape == self.shape and x.dtype == self.dtype and bool(np.all((x >= self.low) & (x <= self.high)))

    def __repr__(self):
        return f"Box({self.low.flat[0]}, {self.high.flat[0]}, {self.shape}, {self.dtype})"


def _discrete(n):
    return _spaces.Discrete(n) if _spaces else Discrete(n)


def _box(low, high, shape, dtype):
    return _spaces.Box(low, high, shape, dtype) if _spaces else Box(low, high, shape, dtype)


_INT32 = np.iinfo(np.int32)


def _observation_space(obs_type):
    if obs_type == "screen":
        return _box(0, 3, (200, 320), np.uint8)
    if obs_type == "vram":
        return _box(0, 255, (16384,), np.uint8)
    if obs_type == "rgb":
        return _box(0, 255, (200, 320, 3), np.uint8)
    if obs_type == "state":
        return _box(_INT32.min, _INT32.max, (7,), np.int32)
    raise ValueError(f'obs_type must be one of {", ".join(OBS_TYPES)}, not {obs_type!r}')


def _seed_of(seed):
    """A seed is None or an integer at least 0; a float, a text or a bool is refused rather than truncated."""
    if seed is None:
        return None
    if isinstance(seed, (bool, np.bool_)):
        raise TypeError(f"a seed must be an integer, not {seed!r}")
    try:
        seed = operator.index(seed)
    except TypeError:
        raise TypeError(f"a seed must be an integer, not {seed!r} ({type(seed).__name__})") from None
    if not 0 <= seed < 2**64:
        raise ValueError(f"a seed must be 0 or more and below 2**64, not {seed}")
    return seed


class LeaperEnv(gymnasium.Env if gymnasium else object):
    """One game. A step is one game tick (or ``frameskip`` ticks) with the action as its control.

    Actions: 0 no-op, 1 up, 2 right, 3 left, 4 down. The reward is the change of score; ``terminated`` says the
    game is over, ``truncated`` that ``max_episode_steps`` were taken. ``reset(seed=n)`` starts game
    n mod 3,600 of the game's 3,600 (the one the program plays at the time of day ``time_of_day``); sticky
    actions follow the whole seed.
    """

    metadata = {"render_modes": ["rgb_array"], "render_fps": 10}

    def __init__(self, obs_type="screen", skill=1, speed=100, frameskip=1, repeat_action_probability=0.25,
                 max_episode_steps=None, render_mode="rgb_array"):
        if obs_type not in OBS_TYPES:
            raise ValueError(f'obs_type must be one of {", ".join(OBS_TYPES)}, not {obs_type!r}')
        self._env = _core.Env(obs_type, skill, speed, frameskip, repeat_action_probability, max_episode_steps)
        self.obs_type = obs_type
        self.render_mode = render_mode
        self.action_space = _discrete(_core.ACTION_COUNT)
        self.observation_space = _observation_space(obs_type)

    @property
    def _core(self):
        if self._env is None:
            raise RuntimeError("the environment is closed")
        return self._env

    def reset(self, seed=None, options=None):
        core = self._core
        seed = _seed_of(seed)
        if gymnasium:
            super().reset(seed=seed)
        return core.reset(seed)

    def step(self, action):
        return self._core.step(action)

    def render(self):
        return self._core.render()

    def clone_state(self):
        return self._core.clone_state()

    def restore_state(self, state):
        self._core.restore_state(state)

    def get_action_meanings(self):
        return list(ACTION_MEANINGS)

    @property
    def clock_ns(self):
        """Virtual time since the episode began, at the control read the next step answers."""
        return self._core.clock_ns

    @property
    def episode_seed(self):
        return self._core.seed

    @property
    def time_of_day(self):
        """The time of day at which the program plays this episode's game: its ``--clock``, "00:mm:ss.00"."""
        return self._core.time_of_day

    @property
    def episode_steps(self):
        """The steps taken since the episode began."""
        return self._core.episode_steps

    def close(self):
        """Frees the game; every later call but close raises RuntimeError."""
        self._env = None


class VecEnv:
    """``num_envs`` games stepped together on C++ worker threads.

    ``reset(seed=None)`` returns ``(obs, info)``; ``step(actions)`` returns ``(obs, rewards, terminated, truncated, info)``: arrays with one row for each
    environment, filled in place and reused by the next call (copy what you keep). ``info`` maps "lives",
    "level", "score", "countdown" and "homes_filled" to columns. An environment whose episode has ended is reset
    by the next call, which ignores its action and returns the new episode's first observation.
    """

    def __init__(self, num_envs, num_threads=None, seeds=None, obs_type="screen", skill=1, speed=100, frameskip=1,
                 repeat_action_probability=0.25, max_episode_steps=None):
        if obs_type not in OBS_TYPES:
            raise ValueError(f'obs_type must be one of {", ".join(OBS_TYPES)}, not {obs_type!r}')
        if seeds is not None:
            seeds = [_seed_of(s) for s in seeds]
        self._pool = _core.VecEnv(num_envs, num_threads, seeds, obs_type, skill, speed, frameskip,
                                  repeat_action_probability, max_episode_steps)
        self.num_envs = num_envs
        self.single_action_space = _discrete(_core.ACTION_COUNT)
        self.single_observation_space = _observation_space(obs_type)

    @property
    def num_threads(self):
        return self._pool.num_threads

    def reset(self, seed=None, options=None):
        """Resets every environment: seed n gives environment i the seed n + i (distinct games for up to 3,600
        environments), a list one seed each; without one, the seeds the pool was made with the first time and
        each environment's next seed afterwards."""
        if seed is None:
            return self._pool.reset()
        if np.ndim(seed) == 0:
            seed = _seed_of(seed)
            seeds = [seed + i for i in range(self.num_envs)]
        else:
            seeds = [_seed_of(s) for s in seed]
        return self._pool.reset(seeds)

    def step(self, actions):
        return self._pool.step(actions)

    def close(self):
        """Stops the worker threads; every later call but close raises RuntimeError."""
        self._pool.close()


if gymnasium:
    try:
        gymnasium.register(id="Leaper-v0", entry_point="leaper_env:LeaperEnv")
    except gymnasium.error.Error:
        pass
