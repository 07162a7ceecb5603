"""Steps per second from Python: one environment with each observation type, and the pool.

Run from the repository's root after `make python`:  PYTHONPATH=build/python /usr/bin/python3 python/bench.py
Actions are random and an episode is reset when it ends, as an agent would step it; the no-op line (the frog
waits on the start strip) shows the cost of the binding itself over the game's cheapest tick. Each line ends with
the machine's load average (one minute) as it stood when the line was measured: a figure taken on a loaded
machine says so.
"""

import argparse
import os
import time

import numpy as np

import leaper_env


def load():
    return f"(load {os.getloadavg()[0]:.1f})"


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


def pool(obs_type, num_envs, num_threads, seconds, copy):
    vec = leaper_env.VectorEnv(num_envs, num_threads=num_threads, seeds=range(num_envs), obs_type=obs_type,
                               copy=copy)
    vec.reset()
    rng = np.random.default_rng(0)
    rounds = [rng.integers(0, 5, num_envs).astype(np.int32) for _ in range(16)]
    calls, start = 0, time.perf_counter()
    while time.perf_counter() - start < seconds:
        vec.step(rounds[calls % 16])
        calls += 1
    rate = calls * num_envs / (time.perf_counter() - start)
    vec.close()
    return rate


def send_recv(obs_type, num_envs, num_threads, batch_size, seconds):
    vec = leaper_env.VectorEnv(num_envs, num_threads=num_threads, seeds=range(num_envs), obs_type=obs_type,
                               copy=False, batch_size=batch_size)
    vec.async_reset()
    rng = np.random.default_rng(0)
    rounds = [rng.integers(0, 5, batch_size).astype(np.int32) for _ in range(16)]
    calls, start = 0, time.perf_counter()
    while time.perf_counter() - start < seconds:
        vec.recv()
        vec.send(rounds[calls % 16])
        calls += 1
    rate = calls * batch_size / (time.perf_counter() - start)
    vec.close()
    return rate


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--steps", type=int, default=200_000)
    parser.add_argument("--seconds", type=float, default=3.0, help="how long each pool line runs")
    parser.add_argument("--threads", type=int, default=os.cpu_count())
    args = parser.parse_args()
    for obs_type in ("state", "ram", "screen", "rgb"):
        print(f"one environment, {obs_type:6}: {single(obs_type, args.steps):12,.0f} steps/s {load()}", flush=True)
    for obs_type in ("state", "screen"):
        rate = single(obs_type, args.steps, noop=True)
        print(f"one environment, {obs_type:6}, no-op: {rate:12,.0f} steps/s {load()}", flush=True)
    t = args.threads
    for obs_type in ("state", "screen"):
        for per_thread in (4, 64):
            envs = per_thread * t
            for copy in (False, True):
                rate = pool(obs_type, envs, t, args.seconds, copy)
                print(f"pool of {envs} on {t} threads, {obs_type:6}, copy={copy!s:5}: {rate:12,.0f} steps/s {load()}",
                      flush=True)
            rate = send_recv(obs_type, envs, t, envs // 4, args.seconds)
            print(f"pool of {envs} on {t} threads, {obs_type:6}, send/recv batches of {envs // 4}: "
                  f"{rate:12,.0f} steps/s {load()}", flush=True)


if __name__ == "__main__":
    main()
