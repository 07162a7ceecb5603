"""The exact game as a learning environment, with the Gymnasium interfaces.

``LeaperEnv`` is one game stepped one game tick at a time; ``VectorEnv`` steps many on C++ worker threads,
following ``gymnasium.vector.VectorEnv``. When the ``gymnasium`` package is installed, they are a
``gymnasium.Env`` and a ``gymnasium.vector.VectorEnv``, use its space classes, and ``Leaper-v0`` is registered
for ``gymnasium.make`` and ``gymnasium.make_vec``; without it, small spaces of the same shape stand in.
"""

import operator

import numpy as np

from . import _core

__all__ = ["LeaperEnv", "VectorEnv", "VecEnv", "State", "ACTION_MEANINGS", "OBS_TYPES", "GAME_COUNT",
           "AUTORESET_MODE"]

State = _core.State
# The game seeds its random numbers from the minutes and seconds of the time of day: it has 3,600 games, and
# seed n plays game n mod GAME_COUNT.
GAME_COUNT = _core.GAME_COUNT

ACTION_MEANINGS = ("NOOP", "UP", "RIGHT", "LEFT", "DOWN")
OBS_TYPES = ("screen", "vram", "rgb", "state", "ram")
RENDER_MODES = ("rgb_array",)

try:
    import gymnasium
    from gymnasium import spaces as _spaces
except ImportError:
    gymnasium = None
    _spaces = None

_vector = getattr(gymnasium, "vector", None)
# An environment whose episode ended is reset by the next step, which ignores its action (Gymnasium's
# "next step" autoreset); Gymnasium names it with an enum where it has one.
AUTORESET_MODE = getattr(getattr(_vector, "AutoresetMode", None), "NEXT_STEP", "NextStep")


class _Space:
    """What the stand-in spaces share: a shape, a type and a generator for their samples."""

    def __init__(self, shape, dtype, seed):
        self.shape = tuple(shape)
        self.dtype = np.dtype(dtype)
        self._rng = np.random.default_rng(seed)

    def seed(self, seed=None):
        self._rng = np.random.default_rng(seed)
        return [seed]


class Discrete(_Space):
    """The integers 0 ... n-1, as gymnasium.spaces.Discrete gives them."""

    def __init__(self, n, seed=None):
        super().__init__((), np.int64, seed)
        self.n = int(n)

    def sample(self):
        return int(self._rng.integers(self.n))

    def contains(self, x):
        try:
            return 0 <= int(x) < self.n and int(x) == x
        except (TypeError, ValueError):
            return False

    def __repr__(self):
        return f"Discrete({self.n})"


class MultiDiscrete(_Space):
    """One integer 0 ... nvec[i]-1 for each i, as gymnasium.spaces.MultiDiscrete gives them."""

    def __init__(self, nvec, seed=None):
        self.nvec = np.asarray(nvec, dtype=np.int64)
        super().__init__(self.nvec.shape, np.int64, seed)

    def sample(self):
        return self._rng.integers(self.nvec, dtype=self.dtype)

    def contains(self, x):
        x = np.asarray(x)
        return (x.shape == self.shape and x.dtype.kind in "iu" and bool(np.all((x >= 0) & (x < self.nvec))))

    def __repr__(self):
        return f"MultiDiscrete({self.nvec})"


class Box(_Space):
    """An array of the shape and type with every element in [low, high] (each a number or an array of the
    shape), as gymnasium.spaces.Box gives it."""

    def __init__(self, low, high, shape=None, dtype=np.float32, seed=None):
        super().__init__(shape if shape is not None else np.shape(low), dtype, seed)
        self.low = np.broadcast_to(np.asarray(low, dtype=self.dtype), self.shape).copy()
        self.high = np.broadcast_to(np.asarray(high, dtype=self.dtype), self.shape).copy()

    def sample(self):
        return self._rng.integers(self.low, self.high, endpoint=True, dtype=self.dtype)

    def contains(self, x):
        x = np.asarray(x)
        return x.shape == self.shape and x.dtype == self.dtype and bool(np.all((x >= self.low) & (x <= self.high)))

    def __repr__(self):
        return f"Box({self.low.min()}, {self.high.max()}, {self.shape}, {self.dtype})"


def _discrete(n):
    return _spaces.Discrete(n) if _spaces else Discrete(n)


def _multi_discrete(nvec):
    return _spaces.MultiDiscrete(nvec) if _spaces else MultiDiscrete(nvec)


def _box(low, high, shape, dtype):
    """A box whose bounds are a number or an array of its shape for each element."""
    low = np.broadcast_to(np.asarray(low, dtype=dtype), shape)
    high = np.broadcast_to(np.asarray(high, dtype=dtype), shape)
    return _spaces.Box(low.copy(), high.copy(), shape, dtype) if _spaces else Box(low, high, shape, dtype)


_INT32_MAX = np.iinfo(np.int32).max
# The state vector's bounds, as the game keeps its variables: frog row 0 (the homes) to 12 (the start strip),
# frog x 0-239, countdown 0-80, lives 0-5, level 1-4, homes filled 0-5, score from 0 up.
STATE_LOW = np.array([0, 0, 0, 0, 1, 0, 0], np.int32)
STATE_HIGH = np.array([12, 239, 80, 5, 4, 5, _INT32_MAX], np.int32)
# The game's variables ("ram"): the state vector, the five home bays (1 filled), then the eleven lanes' 32 words
# of 8 pixels each (lane 0, the river's top row, first), each the colours it shows: bit c - 1 for colour c.
HOME_BAYS, LANES, LANE_WORDS = 5, 11, 32
RAM_LOW = np.concatenate([STATE_LOW, np.zeros(HOME_BAYS + LANES * LANE_WORDS, np.int32)])
RAM_HIGH = np.concatenate([STATE_HIGH, np.ones(HOME_BAYS, np.int32), np.full(LANES * LANE_WORDS, 7, np.int32)])


def _observation_space(obs_type):
    if obs_type == "screen":
        return _box(0, 3, (200, 320), np.uint8)
    if obs_type == "vram":
        return _box(0, 255, (16384,), np.uint8)
    if obs_type == "rgb":
        return _box(0, 0xAA, (200, 320, 3), np.uint8)  # the game's four colours use 0, 0x55 and 0xAA
    if obs_type == "state":
        return _box(STATE_LOW, STATE_HIGH, (7,), np.int32)
    if obs_type == "ram":
        return _box(RAM_LOW, RAM_HIGH, RAM_LOW.shape, np.int32)
    raise ValueError(f'obs_type must be one of {", ".join(OBS_TYPES)}, not {obs_type!r}')


def _check_obs_type(obs_type):
    if obs_type not in OBS_TYPES:
        raise ValueError(f'obs_type must be one of {", ".join(OBS_TYPES)}, not {obs_type!r}')


def _check_render_mode(render_mode):
    if render_mode is not None and render_mode not in RENDER_MODES:
        raise ValueError(f"render_mode must be None or 'rgb_array', not {render_mode!r}")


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


def _core_property(name, doc):
    """A read-only attribute of the game, refused once the environment is closed."""
    return property(lambda self: getattr(self._core, name), doc=doc)


class LeaperEnv(gymnasium.Env if gymnasium else object):
    """One game. A step is one game tick (or ``frameskip`` ticks) with the action as its control.

    Actions: 0 no-op, 1 up, 2 right, 3 left, 4 down. The reward is the change of score; ``terminated`` says the
    game is over, ``truncated`` that ``max_episode_steps`` were taken. ``reset(seed=n)`` starts game
    n mod 3,600 of the game's 3,600 (the one the program plays at the time of day ``time_of_day``); sticky
    actions follow the whole seed. ``render()`` gives the RGB picture when ``render_mode`` is "rgb_array".
    """

    metadata = {"render_modes": list(RENDER_MODES), "render_fps": 10}

    def __init__(self, obs_type="screen", skill=1, speed=100, frameskip=1, repeat_action_probability=0.25,
                 max_episode_steps=None, render_mode=None):
        _check_obs_type(obs_type)
        _check_render_mode(render_mode)
        self._env = _core.Env(obs_type, skill, speed, frameskip, repeat_action_probability, max_episode_steps)
        self.obs_type = obs_type
        self.render_mode = render_mode
        self.action_space = _discrete(_core.ACTION_COUNT)
        self.observation_space = _observation_space(obs_type)

    def _check_open(self):
        if self._env is None:
            raise RuntimeError("the environment is closed")

    @property
    def _core(self):
        self._check_open()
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
        """The RGB picture (200 x 320 x 3) with render_mode "rgb_array"; None without a render mode."""
        core = self._core
        return core.render() if self.render_mode == "rgb_array" else None

    def clone_state(self):
        return self._core.clone_state()

    def restore_state(self, state):
        self._core.restore_state(state)

    def get_action_meanings(self):
        self._check_open()
        return list(ACTION_MEANINGS)

    clock_ns = _core_property("clock_ns", "Virtual time since the episode began, at the control read the next step "
                                          "answers.")
    episode_seed = _core_property("seed", "The episode's seed.")
    time_of_day = _core_property("time_of_day", 'The time of day at which the program plays this episode\'s game: its '
                                                '``--clock``, "00:mm:ss.00".')
    episode_steps = _core_property("episode_steps", "The steps taken since the episode began.")

    def close(self):
        """Frees the game; every later call but close raises RuntimeError."""
        self._env = None


class VectorEnv(_vector.VectorEnv if _vector else object):
    """``num_envs`` games stepped together on C++ worker threads, as ``gymnasium.vector.VectorEnv`` steps them.

    ``step(actions)`` returns ``(obs, rewards, terminations, truncations, infos)`` with one row for each
    environment; ``infos`` maps "lives", "level", "score", "countdown", "homes_filled", "frog_row",
    "frog_column" and "env_id" to arrays, each with its "_key" mask of the environments it holds. An environment
    whose episode ended is reset by the next step, which ignores its action and returns the new episode's first
    observation with reward 0 (``metadata["autoreset_mode"]``, next step). With ``copy`` (the default) every
    call returns arrays of its own; ``copy=False`` returns the pool's own arrays, which the next call writes
    again.

    The asynchronous mode, as EnvPool has it: ``async_reset()`` resets every environment, ``send(actions,
    env_id)`` gives the environments named their actions, and ``recv()`` returns the first ``batch_size``
    results to come back, ``infos["env_id"]`` naming their environments, so that a slow environment holds up
    only itself. ``send(actions)`` without ``env_id`` answers the batch last received.
    """

    metadata = {"autoreset_mode": AUTORESET_MODE, "render_modes": list(RENDER_MODES), "render_fps": 10}

    def __init__(self, num_envs, num_threads=None, seeds=None, obs_type="screen", skill=1, speed=100, frameskip=1,
                 repeat_action_probability=0.25, max_episode_steps=None, render_mode=None, copy=True, batch_size=None):
        _check_obs_type(obs_type)
        _check_render_mode(render_mode)
        if seeds is not None:
            seeds = [_seed_of(s) for s in seeds]
        self._pool = _core.VecEnv(num_envs, num_threads, seeds, obs_type, skill, speed, frameskip,
                                  repeat_action_probability, max_episode_steps)
        self.num_envs = num_envs
        self.obs_type = obs_type
        self.render_mode = render_mode
        self.copy = bool(copy)
        self.closed = False
        self.batch_size = num_envs if batch_size is None else operator.index(batch_size)
        if not 1 <= self.batch_size <= num_envs:
            raise ValueError(f"batch_size must be 1-{num_envs}, not {batch_size}")
        self._received = None
        self.single_action_space = _discrete(_core.ACTION_COUNT)
        self.single_observation_space = _observation_space(obs_type)
        self.action_space = _multi_discrete(np.full(num_envs, _core.ACTION_COUNT))
        single = self.single_observation_space
        self.observation_space = _box(np.broadcast_to(single.low, (num_envs,) + single.shape),
                                      np.broadcast_to(single.high, (num_envs,) + single.shape),
                                      (num_envs,) + single.shape, single.dtype)

    @property
    def num_threads(self):
        return self._pool.num_threads

    def reset(self, *, seed=None, options=None):
        """Resets the environments: all of them, or those ``options["reset_mask"]`` marks (the others' rows and
        infos are left as they were, their masks False). Seed n gives environment i the seed n + i (distinct
        games for up to 3,600 environments), a list one seed each (None: the environment's next seed); without
        one, the seeds the pool was made with the first time and each environment's next seed afterwards."""
        mask = None
        if options is not None and options.get("reset_mask") is not None:
            mask = np.asarray(options["reset_mask"])
            if mask.dtype != np.bool_ or mask.shape != (self.num_envs,):
                raise ValueError(f"reset_mask must be {self.num_envs} bools, not {mask!r}")
        if seed is None:
            seeds = []
        elif np.ndim(seed) == 0:
            first = _seed_of(seed)
            seeds = [first + i for i in range(self.num_envs)]
        else:
            seeds = [_seed_of(s) for s in seed]
            if len(seeds) != self.num_envs:
                raise ValueError(f"seed must give one seed for each of the {self.num_envs} environments")
        return self._pool.reset(seeds, mask, self.copy)

    def step(self, actions):
        return self._pool.step(actions, self.copy)

    def async_reset(self):
        """Resets every environment in the asynchronous mode: recv() returns their first observations."""
        self._pool.async_reset(self.batch_size)
        self._received = None

    def send(self, actions, env_id=None):
        """Gives each environment named (by default, those of the batch last received) its action."""
        if env_id is None:
            if self._received is None:
                raise RuntimeError("send without env_id answers the batch last received, and none has been")
            env_id = self._received
        self._pool.send(actions, env_id)
        self._received = None

    def recv(self):
        """The next batch_size results: ``(obs, rewards, terminations, truncations, infos)``, infos["env_id"]
        naming the environments in the order their results came back."""
        result = self._pool.recv(self.copy)
        self._received = np.array(result[4]["env_id"])
        return result

    def render(self):
        """A tuple of the environments' RGB pictures with render_mode "rgb_array"; None without a render mode."""
        if self.closed:
            raise RuntimeError("the pool is closed")
        if self.render_mode != "rgb_array":
            return None
        return tuple(self._pool.render(i) for i in range(self.num_envs))

    def close(self, **kwargs):
        """Stops the worker threads; every later call but close raises RuntimeError."""
        if not self.closed:
            self._pool.close()
            self.closed = True

    def __repr__(self):
        return f"VectorEnv(num_envs={self.num_envs}, obs_type={self.obs_type!r})"


# The pool under its earlier name.
VecEnv = VectorEnv


if gymnasium:
    try:
        gymnasium.register(id="Leaper-v0", entry_point="leaper_env:LeaperEnv",
                           vector_entry_point="leaper_env:VectorEnv")
    except TypeError:  # a Gymnasium from before vector entry points
        gymnasium.register(id="Leaper-v0", entry_point="leaper_env:LeaperEnv")
    except gymnasium.error.Error:  # registered already
        pass
