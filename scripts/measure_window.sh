#!/usr/bin/env bash
# Measures the window under a virtual X display, for each renderer: the CPU use (all threads) while the screen
# stands still and while it changes ten times a second, the peak resident memory, and the time one frame's
# conversion and presentation takes (median and 99th percentile, from LEAPER_FRAME_STATS). With PulseAudio on a
# null sink it also reports the output latency the sound device obtains, the CPU use of the PulseAudio daemon in
# the same spans and, when the tone probe is given (or built in build-bench), the delay from playTone to the
# first audible sample at the sink, median and worst of 100 tones after silence and of 100 with the device open.
#
#   scripts/measure_window.sh [path/to/leaper [path/to/tone_start_probe]]
#       (default: build/leaper and build-bench/tone_start_probe; run `make build` first)
#
# Needs Xvfb; PulseAudio is optional. Missing Debian packages are installed as `make install-packages` does.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=virtual_display.sh
. "$root/scripts/virtual_display.sh"
binary=$(program_at "${1:-$root/build/leaper}")
probe=${2:-$root/build-bench/tone_start_probe}

install_packages xvfb
install_packages pulseaudio pulseaudio-utils || echo "(measuring without a sound server)" >&2

make_work_folder
start_virtual_display 1920x1080x24 "$work/xvfb.log"
start_null_sound_server

# The drive: the first prompt stands still from the start to 12 s; then the skill prompt gets a digit and a
# Backspace in turn, one keystroke every 100 ms, each changing the screen, from 13 s to 23 s.
{
  echo '12000 "k"'
  for ((t = 13000; t < 23000; t += 200)); do
    echo "$t \"1\""
    echo "$((t + 100)) Backspace"
  done
  echo '24000 close'
} >"$work/drive.txt"

# The PulseAudio daemon's CPU time (0 without one).
server_ns() {
  if [ -n "$pulse_pid" ]; then cpu_ns "$pulse_pid"; else echo 0; fi
}

percent() {  # CPU nanoseconds, wall clock from, wall clock to
  awk -v d="$1" -v a="$2" -v b="$3" 'BEGIN { printf "%.2f %%", 100 * d / ((b - a) * 1e9) }'
}

measure() {  # label, environment (NAME=value ...), options
  local label=$1 environment=$2 options=$3
  local start=$SECONDS
  # shellcheck disable=SC2086
  env $environment LEAPER_FRAME_STATS=1 "$binary" --script "$work/drive.txt" $options 2>"$work/err" &
  local pid=$!
  local at0 c0 at1 c1 at2 c2 at3 c3 latency hwm threads
  sleep 3
  at0=$(date +%s.%N); c0=$(cpu_ns "$pid"); s0=$(server_ns)
  sleep 8
  at1=$(date +%s.%N); c1=$(cpu_ns "$pid"); s1=$(server_ns)
  sleep 3
  at2=$(date +%s.%N); c2=$(cpu_ns "$pid"); s2=$(server_ns)
  # The stream's latency, sampled once a second: PulseAudio reports its buffer and the sink's own latency.
  : >"$work/latency"
  for _ in 1 2 3 4 5 6 7 8; do
    sleep 1
    pactl list sink-inputs 2>/dev/null | grep -E 'Buffer Latency|Sink Latency' >>"$work/latency" || true
  done
  at3=$(date +%s.%N); c3=$(cpu_ns "$pid"); s3=$(server_ns)
  latency=$(awk '/Buffer Latency/ { b += $3; nb++; if ($3 > mb) mb = $3 }
                 /Sink Latency/ { s += $3; ns++; if ($3 > ms) ms = $3 }
                 END { if (nb) printf "buffer %.1f ms mean, %.1f ms most; sink %.1f ms mean, %.1f ms most (%d samples)",
                                      b / nb / 1000, mb / 1000, s / ns / 1000, ms / 1000, nb }' "$work/latency")
  hwm=$(awk '/VmHWM/ { print $2 / 1024 " MB" }' /proc/"$pid"/status)
  threads=$(ls /proc/"$pid"/task | wc -l)
  local status=0
  wait "$pid" || status=$?
  echo "== $label"
  echo "  CPU, still screen:            $(percent $((c1 - c0)) "$at0" "$at1") of one core"
  echo "  CPU, 10 changes a second:     $(percent $((c3 - c2)) "$at2" "$at3") of one core"
  if [ -n "$pulse_pid" ]; then
    echo "  sound server CPU, still:       $(percent $((s1 - s0)) "$at0" "$at1") of one core"
    echo "  sound server CPU, changing:    $(percent $((s3 - s2)) "$at2" "$at3") of one core"
  fi
  echo "  peak resident memory:         $hwm; $threads threads"
  [ -n "$latency" ] && echo "  sound stream (PulseAudio):    $latency"
  sed 's/^leaper: /  /' "$work/err"
  echo "  exit status $status after $((SECONDS - start)) s"
}

echo "Measuring $binary under Xvfb :$display (1920x1080, scale 4: a 1280x960 window); 25 s a run"
measure "the program's own choice (no SDL_RENDER_DRIVER), with sound" "" ""
measure "the program's own choice, --mute" "" "--mute"
measure "SDL's default renderer (SDL_RENDER_DRIVER=opengl), --mute" "SDL_RENDER_DRIVER=opengl" "--mute"
measure "SDL_RENDER_DRIVER=software, --mute" "SDL_RENDER_DRIVER=software" "--mute"

if [ -n "$pulse_pid" ] && [ -x "$probe" ]; then
  echo "== tone start with sound on (${probe##*/}: 100 one-tick tones after 0.7-1.3 s of silence, 100 at 0.25-0.33 s)"
  PULSE_SOURCE=measure.monitor "$probe" 100 2>&1 | sed 's/^/  /'
fi
