#!/usr/bin/env bash
# Holds cursor left for one second in the window under a virtual X display (xdotool keydown, keyup) and counts
# the frog's hops: while the key is held and after it is released. The game is started by a script, the frog is
# first taken to the right end of the start strip, and the screen memory is dumped every 50 ms; the frog's column
# is read from each dump.
#
#   scripts/measure_held_key.sh [path/to/leaper] [runs]      (default: build/leaper, 3 runs)
#
# Needs Xvfb, xdotool and python3: missing Debian packages are installed as `make install-packages` does.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=virtual_display.sh
. "$root/scripts/virtual_display.sh"
binary=$(program_at "${1:-$root/build/leaper}")
runs=${2:-3}

install_packages xvfb xdotool python3
make_work_folder
start_virtual_display 1920x1080x24 "$work/xvfb.log"

# Keyboard, skill 1, speed 20; Esc ends the pause after the lanes are drawn; seven hops right (to column 232);
# the key is held from 5000 to 6000 ms; dumps from 4900 to 10000 ms.
hold_at=5000
release_at=6000
{
  echo '0 "k"'
  echo '300 "1"'
  echo '400 Enter'
  echo '500 "20"'
  echo '600 Enter'
  echo '1200 Esc'
  for ((t = 1500; t < 3700; t += 300)); do echo "$t Right"; done
  for ((t = 4900; t <= 10000; t += 50)); do echo "$t vram $work/v$t.bin"; done
  echo '10100 close'
} >"$work/drive.txt"


for ((run = 1; run <= runs; run++)); do
  rm -f "$work"/v*.bin
  (cd "$work" && exec "$binary" --mute --scale 2 --script "$work/drive.txt" >/dev/null 2>"$work/err") &
  pid=$!
  # Wait for the window, then hold the key at the script's times (measured from the program's start).
  started=$(date +%s%N)
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --pid "$pid" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.05
  done
  [ -n "$window" ] || { echo "no window" >&2; cat "$work/err" >&2; exit 1; }
  xdotool mousemove --window "$window" 20 20 2>/dev/null || true
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep_until() { local ms=$1 now; now=$(( ($(date +%s%N) - started) / 1000000 )); [ "$now" -lt "$ms" ] && sleep "$(awk -v d=$((ms - now)) 'BEGIN { print d / 1000 }')"; return 0; }
  sleep_until "$hold_at"
  xdotool keydown Left
  sleep_until "$release_at"
  xdotool keyup Left
  wait "$pid" || true
  python3 - "$work" "$hold_at" "$release_at" <<'PY'
import glob, os, sys
work, hold, release = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def frog_x(path):
    data = open(path, "rb").read()
    best = None
    for y in range(167, 178):
        line = data[(y % 2) * 8192 + (y // 2) * 80:][:80]
        for x in range(256):
            if (line[x // 4] >> (6 - 2 * (x % 4))) & 3 == 1:
                best = x if best is None else min(best, x)
                break
    return best
dumps = sorted((int(os.path.basename(p)[1:-4]), p) for p in glob.glob(f"{work}/v*.bin"))
held = after = 0
last_hop = None
track = []
prev = None
for t, p in dumps:
    x = frog_x(p)
    if prev is not None and x is not None and x < prev:
        hops = (prev - x) // 16
        if t <= release:
            held += hops
        else:
            after += hops
            last_hop = t
    if x is not None and x != prev:
        track.append(f"{t}:{x}")
    if x is not None:
        prev = x
first = frog_x(dumps[0][1]) if dumps else None
tail = f", the last {last_hop - release} ms after release" if last_hop else ""
if os.environ.get("TRACK"): print("  ", " ".join(track))
print(f"  column {first} -> {prev}: {held} hops while held, {after} after release{tail}")
PY
done
