"""Steps per second from Python: one environment with each observation type, and the pool.

Run from the repository's root after `make python`:  PYTHONPATH=build/python /usr/bin/python3 python/bench.py
Actions are random and an episode is reset when it ends, as an agent would step it; the no-op line (the frog
waits on the start strip) shows the cost of the binding itself over the game's cheapest tick.
"""

import argparse
import os
import time

import numpy as np

import leaper_env


def single(obs_type, steps, noop=False):
    env = leaper_env.LeaperEnv(obs_type=obs_type)
    env.reset(seed=1)
    actions = [0] * steps if noop else np.random.default_rng(0).integers(0, 5, steps).tolist()
    start = time.perf_counter()
    for a in actions:
        _, _, terminated, truncated, _ = env.step(a)
        if terminated or truncated:
            env.reset()
    return steps / (time.perf_counter() - start)


def pool(obs_type, num_envs, num_threads, calls):
    vec = leaper_env.VecEnv(num_envs, num_threads=num_threads, seeds=range(0, 100 * num_envs, 100),
                            obs_type=obs_type)
    vec.reset()
    rng = np.random.default_rng(0)
    rounds = [rng.integers(0, 5, num_envs).astype(np.int32) for _ in range(16)]
    start = time.perf_counter()
    for k in range(calls):
        vec.step(rounds[k % 16])
    return calls * num_envs / (time.perf_counter() - start)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--steps", type=int, default=200_000)
    parser.add_argument("--threads", type=int, default=os.cpu_count())
    args = parser.parse_args()
    for obs_type in ("state", "screen", "rgb"):
        print(f"one environment, {obs_type:6}: {single(obs_type, args.steps):12,.0f} steps/s")
    for obs_type in ("state", "screen"):
        print(f"one environment, {obs_type:6}, no-op: {single(obs_type, args.steps, noop=True):12,.0f} steps/s")
    for obs_type in ("state", "screen"):
        envs = 64 * args.threads
        rate = pool(obs_type, envs, args.threads, max(1, 4 * args.steps // envs))
        print(f"pool of {envs} on {args.threads} threads, {obs_type:6}: {rate:12,.0f} steps/s")


if __name__ == "__main__":
    main()
