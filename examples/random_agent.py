"""A random agent: plays a few episodes with random actions and prints each one's score and length.

    make python && PYTHONPATH=build/python /usr/bin/python3 examples/random_agent.py
"""

import leaper_env


def main(episodes=5):
    env = leaper_env.LeaperEnv(obs_type="screen")
    env.action_space.seed(0)
    for episode in range(episodes):
        obs, info = env.reset(seed=episode * 100)
        total, steps, done = 0.0, 0, False
        while not done:
            obs, reward, terminated, truncated, info = env.step(env.action_space.sample())
            total += reward
            steps += 1
            done = terminated or truncated
        print(f"episode {episode}: score {info['score']}, reward {total:.0f}, {steps} steps, level {info['level']}")
    env.close()


if __name__ == "__main__":
    main()
