#!/usr/bin/env python3
"""Plays a fixed set of seeded headless runs and prints a digest of everything each left behind.

    scripts/pinned_runs.py BINARY [FOLDER]

Each run is a script of keys at pseudo-random times (the same every time: the generator is seeded by the run's
number), played with --wav and --record at a fixed clock, with vram, png and text dumps along the way, then its
recording played back with --playback-scores. One line a file, "run/file sha256", and one a run for stdout, stderr
and the exit status of both plays: two builds whose outputs are the same print the same lines, so

    diff <(scripts/pinned_runs.py old/leaper) <(scripts/pinned_runs.py new/leaper)

shows whether a change moved a byte of any headless output. FOLDER keeps the runs' files (default: a temporary
folder, removed at the end)."""
import hashlib
import os
import random
import shutil
import subprocess
import sys
import tempfile

HOPS = ["Up", "Up", "Up", "Left", "Right", "Down"]


def script_for(n):
    rng = random.Random(n)
    lines = []
    t = 0
    joystick = n % 5 == 4
    lines.append(f"{t} \"{'j' if joystick else 'k'}\"")
    t += 50
    skill = rng.choice(["", "1", "2", "3", "4", "7"])
    speed = rng.choice(["", "0", "1", "40", "100", "250", "600"])
    lines.append(f"{t} \"{skill}\"")
    lines.append(f"{t} Enter")
    t += 50
    lines.append(f"{t} \"{speed}\"")
    lines.append(f"{t} Enter")
    end = 60_000 + 20_000 * (n % 3)
    dump = 0
    while t < end:
        t += rng.randint(20, 700)
        r = rng.random()
        if joystick and r < 0.4:
            lines.append(f"{t} stick {rng.choice([0, 128, 255])} {rng.choice([0, 128, 255])}")
        elif r < 0.8:
            lines.append(f"{t} {rng.choice(HOPS)}")
        elif r < 0.83:
            lines.append(f"{t} Esc")
            t += rng.randint(50, 900)
            lines.append(f"{t} Enter")
        elif r < 0.88:
            lines.append(f"{t} \"ANN{n}\"")
            lines.append(f"{t} Enter")
        elif r < 0.9:
            lines.append(f"{t} \"y\"")
        elif r < 0.93:
            kind = ["vram", "png", "text"][dump % 3]
            lines.append(f"{t} {kind} d{dump}.{kind}")
            dump += 1
    if n % 4 == 1:
        lines.append(f"{t + 100} F10")
    lines.append(f"{t + 2000} \"n\"")
    lines.append(f"{t + 2100} \"ZED\"")
    lines.append(f"{t + 2100} Enter")
    lines.append(f"{t + 4000} \"n\"")
    return "\n".join(lines) + "\n"


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    binary = os.path.abspath(sys.argv[1])
    keep = len(sys.argv) == 3
    root = os.path.abspath(sys.argv[2]) if keep else tempfile.mkdtemp(prefix="leaper-pinned-")
    clocks = ["00:00:00.00", "10:20:30.40", "23:59:59.99", "07:07:07.07", "12:34:56.78"]
    displays = ["colour", "colour", "mono", "colour", "mono-only"]
    try:
        for n in range(16):
            folder = os.path.join(root, f"run{n:02}")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "s.txt"), "w") as f:
                f.write(script_for(n))
            if n % 3 == 2:
                shutil.copy(os.path.join(root, f"run{n - 1:02}", "leaper.SCO"), folder) \
                    if os.path.exists(os.path.join(root, f"run{n - 1:02}", "leaper.SCO")) else None
            args = [binary, "--headless", "--script", "s.txt", "--clock", clocks[n % 5], "--display",
                    displays[n % 5], "--wav", "out.wav", "--record", "rec.txt"]
            play = subprocess.run(args, cwd=folder, capture_output=True, stdin=subprocess.DEVNULL)
            back = subprocess.run([binary, "--headless", "--playback", "rec.txt", "--playback-scores", "back.SCO"],
                                  cwd=folder, capture_output=True, stdin=subprocess.DEVNULL)
            for name in sorted(os.listdir(folder)):
                print(f"run{n:02}/{name} {digest(os.path.join(folder, name))}")
            for label, p in (("play", play), ("playback", back)):
                print(f"run{n:02} {label} status={p.returncode} "
                      f"stdout={hashlib.sha256(p.stdout).hexdigest()[:16]} "
                      f"stderr={hashlib.sha256(p.stderr).hexdigest()[:16]}")
    finally:
        if not keep:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
