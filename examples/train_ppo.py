"""Trains a PPO agent on the pool (PyTorch, on the CPU) and saves it with its learning curve.

    make agents-deps && make python
    PYTHONPATH=build/python /usr/bin/python3 examples/train_ppo.py --minutes 30 --out build-agents

The agent sees the features of agent_features.py (the lanes around the frog, from the "ram" observation) and
plays the games kept for training (0-2,999): an environment whose episode ends is reset at once, by a partial
reset, to another training game. Its reward is the game's score change over 50, less 1 for each frog lost.
Every update's figures go to OUT/curve.csv (steps, minutes, the mean score of the last 100 episodes, the
machine's load average) and the policy to OUT/ppo.pt, so that a run cut short still leaves what it had learned.
"""

import argparse
import csv
import os
import time
from collections import deque

import numpy as np
import torch
from torch import nn

import leaper_env
from agent_features import FEATURES, TRAIN_GAMES, features

MAX_EPISODE_STEPS = 3000


class Policy(nn.Module):
    def __init__(self, hidden=256):
        super().__init__()

        def mlp(out):
            return nn.Sequential(nn.Linear(FEATURES, hidden), nn.Tanh(), nn.Linear(hidden, hidden), nn.Tanh(),
                                 nn.Linear(hidden, out))

        self.actor = mlp(len(leaper_env.ACTION_MEANINGS))
        self.critic = mlp(1)

    def forward(self, x):
        return self.actor(x), self.critic(x).squeeze(-1)

    def act(self, x, greedy=False):
        """Actions for a batch of features."""
        with torch.no_grad():
            logits, _ = self(torch.as_tensor(x))
            if greedy:
                return logits.argmax(-1).numpy()
            return torch.distributions.Categorical(logits=logits).sample().numpy()


def training_seeds(rng, n):
    """Seeds of training games, with sticky actions of their own (seeds 3,600 apart play the same game)."""
    return [int(g) + 3600 * int(k) for g, k in zip(rng.choice(TRAIN_GAMES, n), rng.integers(0, 10**9, n))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--minutes", type=float, default=30.0)
    parser.add_argument("--envs", type=int, default=128)
    parser.add_argument("--steps", type=int, default=128, help="steps of each environment per update")
    parser.add_argument("--threads", type=int, default=4, help="the pool's threads")
    parser.add_argument("--torch-threads", type=int, default=1,
                        help="PyTorch's threads (one is fastest for this small network on a shared machine)")
    parser.add_argument("--seed", type=int, default=0)
    parser.add_argument("--out", default="build-agents")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    torch.set_num_threads(args.torch_threads)
    torch.manual_seed(args.seed)
    rng = np.random.default_rng(args.seed)

    n, t_max = args.envs, args.steps
    vec = leaper_env.VectorEnv(n, num_threads=args.threads, seeds=training_seeds(rng, n), obs_type="ram",
                               max_episode_steps=MAX_EPISODE_STEPS, copy=False)
    policy = Policy()
    optimiser = torch.optim.Adam(policy.parameters(), lr=2.5e-4, eps=1e-5)
    gamma, lam, clip, epochs, minibatch = 0.99, 0.95, 0.2, 4, 2048

    obs, info = vec.reset()
    feats = features(obs)
    lives = info["lives"].copy()
    scores = deque(maxlen=100)
    buf_x = np.zeros((t_max, n, FEATURES), np.float32)
    buf_a = np.zeros((t_max, n), np.int64)
    buf_logp = np.zeros((t_max, n), np.float32)
    buf_v = np.zeros((t_max, n), np.float32)
    buf_r = np.zeros((t_max, n), np.float32)
    buf_done = np.zeros((t_max, n), np.float32)
    start = time.perf_counter()
    steps = 0
    with open(os.path.join(args.out, "curve.csv"), "w", newline="") as curve_file:
        curve = csv.writer(curve_file)
        curve.writerow(["steps", "minutes", "mean_score_last_100", "load"])
        while time.perf_counter() - start < 60 * args.minutes:
            for t in range(t_max):
                x = torch.as_tensor(feats)
                with torch.no_grad():
                    logits, value = policy(x)
                    dist = torch.distributions.Categorical(logits=logits)
                    action = dist.sample()
                buf_x[t], buf_a[t] = feats, action.numpy()
                buf_logp[t], buf_v[t] = dist.log_prob(action).numpy(), value.numpy()
                obs, reward, terminated, truncated, info = vec.step(buf_a[t])
                lost = info["lives"] < lives
                buf_r[t] = reward / 50.0 - lost
                done = terminated | truncated
                buf_done[t] = done
                lives = info["lives"].copy()
                if done.any():
                    scores.extend(info["score"][done].tolist())
                    seeds = [s if d else None for s, d in zip(training_seeds(rng, n), done)]
                    obs, reset_info = vec.reset(seed=seeds, options={"reset_mask": done})
                    lives[done] = reset_info["lives"][done]
                feats = features(obs)
            steps += t_max * n
            with torch.no_grad():
                _, last_value = policy(torch.as_tensor(feats))
            advantages = np.zeros_like(buf_r)
            running = np.zeros(n, np.float32)
            next_value = last_value.numpy()
            for t in reversed(range(t_max)):
                not_done = 1.0 - buf_done[t]
                delta = buf_r[t] + gamma * next_value * not_done - buf_v[t]
                running = delta + gamma * lam * not_done * running
                advantages[t] = running
                next_value = buf_v[t]
            returns = advantages + buf_v
            x_all = torch.as_tensor(buf_x.reshape(-1, FEATURES))
            a_all = torch.as_tensor(buf_a.reshape(-1))
            logp_all = torch.as_tensor(buf_logp.reshape(-1))
            adv_all = torch.as_tensor(advantages.reshape(-1))
            ret_all = torch.as_tensor(returns.reshape(-1))
            total = x_all.shape[0]
            for _ in range(epochs):
                order = torch.randperm(total)
                for first in range(0, total, minibatch):
                    idx = order[first:first + minibatch]
                    logits, value = policy(x_all[idx])
                    dist = torch.distributions.Categorical(logits=logits)
                    ratio = torch.exp(dist.log_prob(a_all[idx]) - logp_all[idx])
                    adv = adv_all[idx]
                    adv = (adv - adv.mean()) / (adv.std() + 1e-8)
                    policy_loss = -torch.min(ratio * adv, torch.clamp(ratio, 1 - clip, 1 + clip) * adv).mean()
                    value_loss = 0.5 * ((value - ret_all[idx]) ** 2).mean()
                    loss = policy_loss + 0.5 * value_loss - 0.01 * dist.entropy().mean()
                    optimiser.zero_grad()
                    loss.backward()
                    nn.utils.clip_grad_norm_(policy.parameters(), 0.5)
                    optimiser.step()
            minutes = (time.perf_counter() - start) / 60
            mean = float(np.mean(scores)) if scores else 0.0
            curve.writerow([steps, f"{minutes:.3f}", f"{mean:.1f}", f"{os.getloadavg()[0]:.1f}"])
            curve_file.flush()
            torch.save(policy.state_dict(), os.path.join(args.out, "ppo.pt"))
            print(f"{steps:>10,} steps, {minutes:6.2f} min: mean score of the last {len(scores)} episodes {mean:8.1f}",
                  flush=True)
    vec.close()


if __name__ == "__main__":
    main()
