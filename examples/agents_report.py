"""Plays each agent on the held-out games and writes the results table and the learning curve.

    make agents-report          # trains the PPO agent first when build-agents/ has none

The agents: random actions, the tabular Q-learner (trained here when AGENTS holds no table), the PPO agent that
examples/train_ppo.py trained (its most likely action at each step), and the look-ahead agent of
examples/search_agent.py. Each plays games of the held-out set (3,000-3,599), which no learner trained on, with
the environment's defaults (sticky actions 0.25, skill 1, speed 100) and at most MAX_EPISODE_STEPS steps an
episode. The table goes between the report's marks in DOC; the curve (the training run's mean score of its last
100 episodes against its steps, with the other agents' means beside it) to CURVE.
"""

import argparse
import csv
import os
import time

import numpy as np

import leaper_env
from agent_features import HELD_OUT_GAMES, features
from doc_report import write_block
from search_agent import SearchAgent, free_bays
from tabular_agent import act as tabular_act
from tabular_agent import train as train_tabular

MAX_EPISODE_STEPS = 3000
BEGIN, END = "<!-- agents-report:begin -->", "<!-- agents-report:end -->"


def held_out_seeds(count):
    games = list(HELD_OUT_GAMES)
    return [games[(k * 37) % len(games)] for k in range(count)]


def play_batch(choose, seeds):
    """Each seed's first episode, played by choose(ram batch) -> actions on a pool; the scores."""
    vec = leaper_env.VectorEnv(len(seeds), num_threads=4, seeds=seeds, obs_type="ram",
                               max_episode_steps=MAX_EPISODE_STEPS, copy=True)
    obs, _ = vec.reset()
    scores = np.full(len(seeds), -1)
    while (scores < 0).any():
        obs, _, terminated, truncated, info = vec.step(choose(obs))
        ended = (terminated | truncated) & (scores < 0)
        scores[ended] = info["score"][ended]
    vec.close()
    return scores


def play_lookahead(seeds):
    scores = []
    for seed in seeds:
        env = leaper_env.LeaperEnv(obs_type="state", max_episode_steps=MAX_EPISODE_STEPS, render_mode="rgb_array")
        _, info = env.reset(seed=seed)
        agent = SearchAgent()
        done = False
        while not done:
            action = agent.choose(env, info["lives"], free_bays(env.render().any(axis=2)))
            _, _, terminated, truncated, info = env.step(action)
            done = terminated or truncated
        scores.append(info["score"])
    return np.array(scores)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--agents", default="build-agents")
    parser.add_argument("--doc", default="docs/agents.md")
    parser.add_argument("--curve", default="docs/agents_learning_curve.png")
    parser.add_argument("--episodes", type=int, default=64, help="held-out games for each learner and random")
    parser.add_argument("--lookahead-episodes", type=int, default=64)
    args = parser.parse_args()
    import torch
    from train_ppo import Policy

    torch.set_num_threads(1)
    rng = np.random.default_rng(0)
    seeds = held_out_seeds(args.episodes)
    rows = []

    def measure(name, how, play):
        start = time.perf_counter()
        scores = play()
        rows.append((name, how, scores, time.perf_counter() - start, os.getloadavg()[0]))
        print(f"{name}: mean {scores.mean():.0f} over {len(scores)} games", flush=True)

    measure("random", "uniform actions", lambda: play_batch(lambda obs: rng.integers(0, 5, len(obs)), seeds))
    table_path = os.path.join(args.agents, "tabular.npz")
    if not os.path.exists(table_path):
        os.makedirs(args.agents, exist_ok=True)
        np.savez(table_path, table=train_tabular(5_000_000), steps=5_000_000)
    saved = np.load(table_path)
    table = saved["table"]
    measure("tabular Q-learner", f"{int(saved['steps']) / 1e6:.1f} M steps of Q-learning over its {len(table)} states",
            lambda: play_batch(lambda obs: tabular_act(table, obs), seeds))
    policy = Policy()
    policy.load_state_dict(torch.load(os.path.join(args.agents, "ppo.pt")))
    with open(os.path.join(args.agents, "curve.csv")) as f:
        records = list(csv.DictReader(f))
    curve = [(int(r["steps"]), float(r["minutes"]), float(r["mean_score_last_100"])) for r in records]
    training_load = max((float(r["load"]) for r in records if r.get("load")), default=None)
    trained = f"PPO, {curve[-1][0] / 1e6:.1f} M steps in {curve[-1][1]:.0f} minutes" if curve else "PPO"
    measure("PPO agent", trained, lambda: play_batch(lambda obs: policy.act(features(obs), greedy=True), seeds))
    look_seeds = seeds[:args.lookahead_episodes]
    measure("look-ahead agent", "every action sequence 3 steps deep, from snapshots",
            lambda: play_lookahead(look_seeds))

    lines = ["| agent | how | held-out games | mean score | median | min – max |",
             "|---|---|---|---|---|---|"]
    for name, how, scores, seconds, load in rows:
        lines.append(f"| {name} | {how} | {len(scores)} | {scores.mean():,.0f} | {np.median(scores):,.0f} | "
                     f"{scores.min():,} – {scores.max():,} |")
    load = max(r[4] for r in rows)
    lines.append("")
    lines.append(f"Made by `make agents-report` on {time.strftime('%Y-%m-%d')}, episodes of at most "
                 f"{MAX_EPISODE_STEPS:,} steps with sticky actions 0.25; the machine's load average stood at up to "
                 f"{load:.1f} while the games were played" +
                 (f" and at up to {training_load:.1f} while the agent trained." if training_load is not None else "."))
    write_block(args.doc, BEGIN, END, lines)

    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    fig, ax = plt.subplots(figsize=(7, 4), dpi=100)
    if curve:
        ax.plot([c[0] / 1e6 for c in curve], [c[2] for c in curve], label="PPO while training (last 100 episodes)")
    for (name, _, scores, _, _), style in zip(rows, ["--", "-.", ":", (0, (5, 1))]):
        if name != "PPO agent":
            ax.axhline(scores.mean(), linestyle=style, color="grey", label=f"{name}, held-out mean")
        else:
            ax.axhline(scores.mean(), linestyle=style, color="C0", label="PPO, held-out mean")
    ax.set_xlabel("million steps")
    ax.set_ylabel("score")
    ax.set_title("Leaper: PPO on the pool, learning curve")
    ax.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(args.curve)


if __name__ == "__main__":
    main()
