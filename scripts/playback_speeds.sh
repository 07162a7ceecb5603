#!/usr/bin/env bash
# Watches one recorded run in the window, under a virtual X display, at its own pace and at --speed 8, and plays
# it back headless (as fast as it can): each must end with the same status, the same final score on standard
# output and the same saved table (--playback-scores). Passes when all three agree and 8x takes less than half
# of 1x's time.
#
#   scripts/playback_speeds.sh [BINARY]      (default: build/leaper)
#
# Needs Xvfb, installed as make install-packages installs it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
binary=$(realpath "${1:-$root/build/leaper}")
# shellcheck source=virtual_display.sh
. "$root/scripts/virtual_display.sh"
install_packages xvfb
make_work_folder
out=$work
start_virtual_display 1024x768x24 "$out/xvfb.log"
cd "$out"

# A short game with a score: keyboard, the default skill and speed, hops up, an abort, then N (the table is
# saved).
cat >game.script <<'EOF_SCRIPT'
300 "k"
1300 Enter
2300 Enter
2800 Up
3400 Up
4000 F10
6500 F10
9000 F10
12000 "n"
EOF_SCRIPT
"$binary" --headless --script game.script --record game.rec --clock 12:34:56.78 >/dev/null

# Each playback: status, standard output, the saved table's digest and the seconds it took.
play() {
  local name=$1
  shift
  local began status=0
  began=$(date +%s%N)
  "$binary" --playback game.rec --playback-scores "$name.SCO" "$@" >"$name.out" 2>"$name.err" || status=$?
  local took=$(( ($(date +%s%N) - began) / 1000000 ))
  echo "$status $(sha256sum <"$name.out" | cut -c1-16) $(sha256sum <"$name.SCO" | cut -c1-16) $took"
}
once=$(play once --mute)
eight=$(play eight --speed 8)
headless=$(play headless --headless)
printf '%-22s %s\n' "at its own pace:" "$once" "at --speed 8:" "$eight" "headless:" "$headless"
echo "(status, digest of standard output, digest of the saved table, milliseconds)"
fail=0
for run in "$eight" "$headless"; do
  [ "${run% *}" = "${once% *}" ] || { echo "FAIL: a playback ended otherwise than at its own pace"; fail=1; }
done
[ "${once%% *}" = 0 ] || { echo "FAIL: the playback ended with status ${once%% *}"; cat once.err; fail=1; }
[ "${eight##* }" -lt $(( ${once##* } / 2 )) ] || { echo "FAIL: --speed 8 was not faster"; fail=1; }
[ "$fail" = 0 ] && echo "PASS: the same end at every pace ($(cat once.out))"
exit "$fail"
