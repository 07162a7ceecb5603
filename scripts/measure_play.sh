#!/usr/bin/env bash
# Measures the window in play, with sound going to a PulseAudio null sink at the sink's default format, under a
# virtual X display:
#   1. the game's process and the sound server: CPU over 15 s of play at skill 1, speed 100, sound on, three runs
#      (median and range), and one run with --mute;
#   2. a game-length playback (a recording of 82 s of random play, three games with their deaths, made headless)
#      played in the window while the sink's monitor is captured: the share of square-wave half-periods more than
#      4 % off their neighbours and every tone's pitch, against the headless WAV of the same recording; and how far
#      the window's screen stands from the headless one at the same time after 60 s (vram dumps every millisecond
#      around a screen change, compared with the headless dumps of the same times).
#
#   scripts/measure_play.sh [path/to/leaper]       (default: build/leaper; run `make build` first)
#   PARTS=cpu or PARTS=playback runs one of the two; KEEP=1 keeps the captures and dumps.
#
# Needs Xvfb, PulseAudio and NumPy: missing Debian packages are installed as `make install-packages` does. Takes
# about three minutes.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=virtual_display.sh
. "$root/scripts/virtual_display.sh"
binary=$(program_at "${1:-$root/build/leaper}")
install_packages xvfb pulseaudio pulseaudio-utils python3-numpy
make_work_folder
keep_work=${KEEP:-}
start_virtual_display 1280x1024x24 "$work/xvfb.log"
start_null_sound_server
[ -n "$pulse_pid" ] || { echo "no sound server" >&2; exit 2; }
sink_format=$(null_sink_format)

# Play: keyboard, skill 1, speed 100 (the first frog is placed at 0.3 s); from 1 s on a hop every 300 ms, mostly up
# into the traffic, so that ticks come every 100 ms with their clicks, hops and deaths.
hops=(Up Up Left Up Right Up Down Up Up Left)
{
  echo '0 "k"'; echo '100 Enter'; echo '200 Enter'
  for ((t = 1000; t < 18000; t += 300)); do echo "$t ${hops[$(((t / 300) % 10))]}"; done
  echo '18000 close'
} >"$work/play.txt"

median_range() {  # values...: "median (min-max)"
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { printf "%.2f %% (%.2f-%.2f)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}

play_run() {  # options: prints "game% server%" over 15 s of play
  local pid a0 a1 c0 c1 s0 s1
  # shellcheck disable=SC2086
  LEAPER_FRAME_STATS=1 "$binary" --script "$work/play.txt" $1 >/dev/null 2>"$work/play.err" &
  pid=$!
  sleep 1.5
  a0=$(date +%s.%N); c0=$(cpu_ns "$pid"); s0=$(cpu_ns "$pulse_pid")
  sleep 15
  a1=$(date +%s.%N); c1=$(cpu_ns "$pid"); s1=$(cpu_ns "$pulse_pid")
  wait "$pid" || true
  awk -v c=$((c1 - c0)) -v s=$((s1 - s0)) -v a="$a0" -v b="$a1" \
    'BEGIN { printf "%.3f %.3f\n", 100 * c / ((b - a) * 1e9), 100 * s / ((b - a) * 1e9) }'
}

echo "Measuring $binary in play under Xvfb :$display, sound to a null sink ($sink_format)"
parts=${PARTS:-cpu playback}
if [[ $parts == *cpu* ]]; then
game=() server=()
for run in 1 2 3; do
  read -r g s < <(play_run "")
  game+=("$g"); server+=("$s")
done
echo "== 15 s of play, skill 1, speed 100, sound on, three runs: median (range)"
echo "  the game's process:  $(median_range "${game[@]}") of one core"
echo "  the sound server:    $(median_range "${server[@]}") of one core"
sed -n 's/^leaper: \(sound:.*\)/  last run: \1/p' "$work/play.err"
read -r g s < <(play_run "--mute")
echo "== the same, --mute: the game's process $g %, the sound server $s %"
fi
[[ $parts == *playback* ]] || exit 0

# The game-length recording, made headless (scripts/game_script.sh): three games and their deaths, still in play at
# 60 s, ended at 82 s.
"$root/scripts/game_script.sh" >"$work/game.txt"
mkdir -p "$work/rec" "$work/headless" "$work/window"
(cd "$work/rec" && "$binary" --headless --script "$work/game.txt" --clock 12:00:00 --record "$work/game.rec" \
  >/dev/null 2>&1) || true
# The screen around 60 s, every millisecond.
{ for ((t = 59900; t <= 60400; t += 1)); do echo "$t vram v$t.bin"; done; } >"$work/dumps.txt"
(cd "$work/headless" && "$binary" --headless --playback "$work/game.rec" --script "$work/dumps.txt" \
  --wav "$work/headless.wav" >/dev/null 2>&1) || true

# The capture: the sink's monitor as 32-bit floats in the sink's own format, from before the window starts.
rate=$(echo "$sink_format" | sed -n 's/.* \([0-9]*\)Hz.*/\1/p')
channels=$(echo "$sink_format" | sed -n 's/.* \([0-9]*\)ch.*/\1/p')
parec -d measure.monitor --format=float32le --rate="$rate" --channels="$channels" --latency-msec=20 \
  --raw >"$work/capture.raw" &
capture_pid=$!
# A null sink renders two seconds ahead while nothing asks it for less; only once that is played does the
# capture's short latency hold, and a stream that joins before is heard only then (its first tones are lost).
sleep 2.2
(cd "$work/window" && LEAPER_FRAME_STATS=1 "$binary" --playback "$work/game.rec" --script "$work/dumps.txt" \
  --scale 1 >/dev/null 2>"$work/window.err") || true
sleep 0.5
kill "$capture_pid" 2>/dev/null || true
wait "$capture_pid" 2>/dev/null || true

echo "== a game-length playback ($(awk '{ t = $1 } END { printf "%.0f", t / 1000 }' "$work/game.txt") s with" \
  "three games and their deaths) in the window, captured at the sink, against the headless WAV"
/usr/bin/python3 "$root/scripts/square_wave_report.py" "$work/headless.wav" "$work/capture.raw" "$rate" "$channels" |
  sed 's/^/  /'
sed -n 's/^leaper: \(sound:.*\)/  \1/p' "$work/window.err"

# The lag: for each time the headless screen changes in the span, when the window's screen showed the same.
/usr/bin/python3 - "$work/headless" "$work/window" <<'EOF' | sed 's/^/  /'
import os, sys
h, w = sys.argv[1], sys.argv[2]
times = list(range(59900, 60401))
def load(folder, t):
    try:
        with open(os.path.join(folder, f"v{t}.bin"), "rb") as f: return f.read()
    except OSError: return None
hs = [load(h, t) for t in times]
ws = [load(w, t) for t in times]
lags = []
for i in range(1, len(times)):
    if hs[i] == hs[i - 1] or hs[i] is None: continue
    # The first window dump at or after this change that shows the headless screen of this moment.
    for j in range(max(0, i - 20), len(times)):
        if ws[j] == hs[i]:
            lags.append(times[j] - times[i]); break
if lags:
    print(f"screen at 60 s: {len(lags)} changes between 59.9 and 60.4 s; the window showed each "
          f"{min(lags)} to {max(lags)} ms after headless (1 ms steps; negative: earlier)")
else:
    print("screen at 60 s: no change matched")
EOF
