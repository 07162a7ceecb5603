"""A tabular Q-learner on the pool: the frog's row and which of the words under and beside it are taken, in its
lane and in the lane above, from the "ram" observation.

    PYTHONPATH=build/python /usr/bin/python3 examples/tabular_agent.py --steps 3000000 --out build-agents

It learns by one-step Q-learning with epsilon-greedy actions on the training games (0-2,999), the reward being
the score change over 50 less 1 for each frog lost, and saves its table (and its steps) to OUT/tabular.npz.
"""

import argparse
import os

import numpy as np

import leaper_env
from agent_features import BAYS, LANES, STATE, TRAIN_GAMES, WORDS

ACTIONS = len(leaper_env.ACTION_MEANINGS)
# Words at the frog's left edge, the next and the one after, in the frog's lane and the lane above.
_WORDS = np.arange(3)
STATES = 13 * 2 ** 6


def state_of(ram):
    """The table's row for each of a batch of ram observations."""
    ram = np.asarray(ram)
    n = ram.shape[0]
    row = np.clip(ram[:, 0], 0, 12)
    lanes = ram[:, STATE + BAYS:].reshape(n, LANES, WORDS)
    words = (ram[:, 1][:, None] // 8 + _WORDS[None, :]) % WORDS
    key = row * 64
    for k, rows in enumerate((row, row - 1)):
        on = (rows >= 1) & (rows <= LANES)
        taken = lanes[np.arange(n)[:, None], np.clip(rows - 1, 0, LANES - 1)[:, None], words] != 0
        bits = (taken & on[:, None]) @ (1 << (_WORDS + 3 * k))
        key = key + bits
    return key


def act(table, ram, rng=None, epsilon=0.0):
    states = state_of(ram)
    actions = table[states].argmax(axis=1)
    if rng is not None and epsilon > 0:
        explore = rng.random(len(actions)) < epsilon
        actions[explore] = rng.integers(0, ACTIONS, explore.sum())
    return actions


def train(steps, envs=64, threads=4, seed=0):
    rng = np.random.default_rng(seed)
    seeds = lambda n: [int(g) + 3600 * int(k) for g, k in zip(rng.choice(TRAIN_GAMES, n), rng.integers(0, 10**9, n))]
    vec = leaper_env.VectorEnv(envs, num_threads=threads, seeds=seeds(envs), obs_type="ram", max_episode_steps=3000,
                               copy=True)
    table = np.zeros((STATES, ACTIONS), np.float32)
    alpha, gamma = 0.1, 0.98
    obs, info = vec.reset()
    lives = info["lives"]
    done_steps = 0
    while done_steps < steps:
        epsilon = max(0.02, 0.3 * (1 - done_steps / steps))
        s = state_of(obs)
        a = act(table, obs, rng, epsilon)
        obs, reward, terminated, truncated, info = vec.step(a)
        r = reward / 50.0 - (info["lives"] < lives)
        done = terminated | truncated
        s2 = state_of(obs)
        target = r + gamma * table[s2].max(axis=1) * ~done
        np.add.at(table, (s, a), alpha * (target - table[s, a]))
        lives = info["lives"]
        if done.any():
            obs, reset_info = vec.reset(seed=[x if d else None for x, d in zip(seeds(envs), done)],
                                        options={"reset_mask": done})
            lives = np.where(done, reset_info["lives"], lives)
        done_steps += envs
    vec.close()
    return table


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--steps", type=int, default=3_000_000)
    parser.add_argument("--out", default="build-agents")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    np.savez(os.path.join(args.out, "tabular.npz"), table=train(args.steps), steps=args.steps)


if __name__ == "__main__":
    main()
