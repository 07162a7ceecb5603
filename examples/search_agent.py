"""A search agent: before every step it tries each sequence of actions a few steps deep from a snapshot
(clone_state), going back (restore_state) after each, and takes the first action of the best sequence: the most
score without losing a frog, then the least distance to a free home bay. It fills home bays and completes levels.

    make python && PYTHONPATH=build/python /usr/bin/python3 examples/search_agent.py --steps 300
"""

import argparse

import numpy as np

import leaper_env

HOME_TOP, SPOT_WIDTH, SPOT_HEIGHT = 23, 14, 11  # the home row's spots on the screen


def free_bays(screen):
    """The x where a frog's spot in the home row is all background: where a frog may come home."""
    band = screen[HOME_TOP:HOME_TOP + SPOT_HEIGHT].any(axis=0)
    return [x for x in range(320 - SPOT_WIDTH + 1) if not band[x:x + SPOT_WIDTH].any()]


class SearchAgent:
    def __init__(self, depth=3):
        self.depth = depth

    def choose(self, env, lives, bays):
        start = env.clone_state()
        best, best_action = -np.inf, 0
        for action in range(5):
            env.restore_state(start)
            value = self.value(env, action, self.depth - 1, lives, bays)
            if value > best:
                best, best_action = value, action
        env.restore_state(start)
        return best_action

    def value(self, env, action, left, lives, bays):
        """The action's reward and the best that can follow it; the state vector gives the frog's row and x."""
        state, reward, terminated, _, info = env.step(action)
        if terminated or info["lives"] < lives:
            return reward - 1000.0
        if left == 0:
            row, x = int(state[0]), int(state[1])
            distance = min((abs(b - x) for b in bays), default=320)
            return reward - 0.5 * distance * (1.0 if row <= 3 else 0.1)
        here = env.clone_state()
        best = -np.inf
        for next_action in range(5):
            env.restore_state(here)
            best = max(best, self.value(env, next_action, left - 1, lives, bays))
        return reward + 0.99 * best


def main():
    parser = argparse.ArgumentParser(description="A look-ahead agent using clone_state and restore_state.")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--steps", type=int, default=300)
    parser.add_argument("--depth", type=int, default=3)
    args = parser.parse_args()

    env = leaper_env.LeaperEnv(obs_type="state", repeat_action_probability=0.0)
    _, info = env.reset(seed=args.seed)
    agent = SearchAgent(args.depth)
    for step in range(args.steps):
        screen = env.render().any(axis=2)  # anything not background
        action = agent.choose(env, info["lives"], free_bays(screen))
        _, _, terminated, truncated, new = env.step(action)
        if new["homes_filled"] != info["homes_filled"] or new["level"] != info["level"] or new["lives"] != info["lives"]:
            print(f"step {step}: homes {new['homes_filled']}, level {new['level']}, lives {new['lives']}, "
                  f"score {new['score']}")
        info = new
        if terminated or truncated:
            break
    print(f"after {step + 1} steps: score {info['score']}, level {info['level']}, homes {info['homes_filled']}, "
          f"lives {info['lives']}")


if __name__ == "__main__":
    main()
