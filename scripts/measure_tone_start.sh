#!/usr/bin/env bash
# The window's tone start at the sound server's sink, three runs: the tone probe under a virtual X display, with
# sound going to a PulseAudio null sink at its default format. Each run plays 100 one-tick tones after silence (the
# device reopened for each) and 100 a quarter of a second apart (the device open, as in play).
#
#   scripts/measure_tone_start.sh [path/to/tone_start_probe]     (default: build-bench/tone_start_probe)
#
# Needs Xvfb and PulseAudio: missing Debian packages are installed as `make install-packages` does. Takes about
# seven minutes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
probe=${1:-$root/build-bench/tone_start_probe}
[ -x "$probe" ] || { echo "no probe at $probe: make bench first" >&2; exit 2; }

# shellcheck source=virtual_display.sh
. "$root/scripts/virtual_display.sh"
install_packages xvfb pulseaudio pulseaudio-utils
make_work_folder
start_virtual_display 1280x1024x24 "$work/xvfb.log"
start_null_sound_server
[ -n "$pulse_pid" ] || { echo "no sound server" >&2; exit 2; }
sink_format=$(null_sink_format)
echo "tone start, $probe, sink $sink_format"
for run in 1 2 3; do
  PULSE_SOURCE=measure.monitor "$probe" 100 2>&1 | sed "s/^/  run $run: /"
done
