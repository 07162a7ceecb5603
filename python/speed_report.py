"""Measures the learning environment's speed and writes the table into the agents' document.

    make env-speed-report        # or: PYTHONPATH=build-bench/python:examples /usr/bin/python3 \
                                 #         python/speed_report.py build-bench/env_bench docs/agents.md

Each figure comes from env_bench (the C++ core) or from python/bench.py (through the Python module), measured one
at a time, with the machine's load average (one minute) read as it ends: a figure taken on a loaded machine says
so. The table goes between the report's marks in the document.
"""

import json
import os
import re
import subprocess
import sys
import time

import bench
from doc_report import write_block

BEGIN, END = "<!-- speed-report:begin -->", "<!-- speed-report:end -->"
CORES = os.cpu_count()


def load():
    return os.getloadavg()[0]


def cpp(binary, name):
    """The benchmark's result (its counters by name) from env_bench."""
    out = subprocess.run([binary, f"--benchmark_filter=^{re.escape(name)}$", "--benchmark_format=json"],
                         capture_output=True, text=True, check=True).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type", "iteration") == "iteration"]
    if not runs:
        raise SystemExit(f"env_bench has no benchmark {name}")
    return runs[0]


def main():
    binary, doc_path = sys.argv[1], sys.argv[2]
    rows = []

    def row(what, figure, note=""):
        rows.append((what, figure, note, load()))
        print(f"{what}: {figure} {note} (load {rows[-1][3]:.1f})", flush=True)

    def rate(result):
        return f"{result['items_per_second']:,.0f}"

    for obs, name in ((3, "state"), (0, "screen"), (2, "RGB")):
        row(f"one environment in C++, {name}", rate(cpp(binary, f"EnvStep/obs:{obs}")), "steps/s")
    r = cpp(binary, "EnvCloneRestore")
    row("a snapshot and its restore", f"{r['real_time']:,.0f} ns")
    r = cpp(binary, "EnvResetNewGame")
    row("a reset to a game not met before", f"{r['real_time'] / 1000:,.0f} µs")
    r = cpp(binary, "EnvResetMetBefore")
    row("a reset to a game met before", f"{r['real_time'] / 1000:,.1f} µs")
    for obs, name in ((3, "state"), (0, "screen")):
        threads = sorted({t for t in (1, 2, 4, 8) if t <= CORES} | {CORES})
        for t in threads:
            for per in (64, 4) if t == CORES else (64,):
                r = cpp(binary, f"PoolStep/obs:{obs}/threads:{t}/envs_per_thread:{per}/min_time:1.000/real_time")
                row(f"the pool in C++, {name}, {t} threads, {per} environments a thread", rate(r),
                    f"steps/s; {r['scaling']:.2f} of {r['separate_pools_steps_per_s']:,.0f} for {t} separate "
                    "one-thread pools")
        for per in (4, 64):
            r = cpp(binary, f"PoolSendRecv/obs:{obs}/threads:{CORES}/envs_per_thread:{per}/min_time:1.000/real_time")
            row(f"send/recv in C++, {name}, {CORES} threads, {per} environments a thread, batches of "
                f"{int(r['batch'])}", rate(r), "steps/s")
    for obs in ("state", "ram", "screen", "rgb"):
        row(f"one environment from Python, {obs}", f"{bench.single(obs, 300_000):,.0f}", "steps/s")
    for obs in ("state", "screen"):
        row(f"one environment from Python, {obs}, the frog waiting (no-op)",
            f"{bench.single(obs, 300_000, noop=True):,.0f}", "steps/s")
    for obs in ("state", "screen"):
        for per in (4, 64):
            envs = per * CORES
            for copy in (False, True):
                row(f"the pool from Python, {obs}, {envs} environments on {CORES} threads, copy={copy}",
                    f"{bench.pool(obs, envs, CORES, 3.0, copy):,.0f}", "steps/s")
            row(f"send/recv from Python, {obs}, {envs} environments on {CORES} threads, batches of {envs // 4}",
                f"{bench.send_recv(obs, envs, CORES, envs // 4, 3.0):,.0f}", "steps/s")

    lines = ["| what | figure | | load |", "|---|---|---|---|"]
    lines += [f"| {what} | {figure} | {note} | {l:.1f} |" for what, figure, note, l in rows]
    lines += ["", f"Made by `make env-speed-report` on {time.strftime('%Y-%m-%d')} on {CORES} cores; the load column "
              "is the machine's one-minute load average as each figure was taken (the pool's own threads count "
              "in it)."]
    write_block(doc_path, BEGIN, END, lines)


if __name__ == "__main__":
    main()
