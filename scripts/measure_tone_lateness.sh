#!/usr/bin/env bash
# How late the window build's game thread sees the end of a tone: runs the tone probe (a falling sweep of 21
# one-tick tones) under a virtual X display, five times.
#
#   scripts/measure_tone_lateness.sh        (builds the probe in build-bench first)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DLEAPER_BUILD_BENCH=ON -DLEAPER_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-bench" -j "$(nproc)" --target tone_wake_probe >/dev/null
command -v Xvfb >/dev/null || { echo "Xvfb is needed: apt-get install xvfb" >&2; exit 2; }

display=""
for n in $(seq 90 140); do [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=$n; break; }; done
[ -n "$display" ] || { echo "no free display number" >&2; exit 2; }
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
for run in 1 2 3 4 5; do DISPLAY=":$display" "$root/build-bench/tone_wake_probe"; done
