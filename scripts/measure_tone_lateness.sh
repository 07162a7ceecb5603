#!/usr/bin/env bash
# How late the window build's game thread sees the end of a tone: runs the tone probe (a falling sweep of 21
# one-tick tones) under a virtual X display, five times.
#
#   scripts/measure_tone_lateness.sh        (builds the probe in build-bench first, JOBS parallel jobs)
#
# Needs Xvfb: it is installed when missing, as `make install-packages` does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=virtual_display.sh
. "$root/scripts/virtual_display.sh"
probe=$(build_bench tone_wake_probe)
install_packages xvfb
make_work_folder
start_virtual_display 1280x1024x24 "$work/xvfb.log"
for run in 1 2 3 4 5; do "$probe"; done
