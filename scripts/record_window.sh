#!/usr/bin/env bash
# Records a game in the window under a virtual X display, driven by a script, then plays the recording back in the
# window and headless (each writing the table it ends with into its folder as played.SCO: a playback may not write
# over a score file), and compares the three runs: exit
# status, score printed and score file. Then records a
# game of five minutes of random hops headless and reports the size of its recording.
#
#   scripts/record_window.sh [path/to/leaper]      (default: build/leaper; run `make build` first)
#
# Needs Xvfb: it is installed when missing, as `make install-packages` does. Takes about three and a half
# minutes: the window runs in real time.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=virtual_display.sh
. "$root/scripts/virtual_display.sh"
binary=$(program_at "${1:-$root/build/leaper}")
install_packages xvfb
make_work_folder
start_virtual_display 1280x1024x24 "$work/xvfb.log"

# The window's game: keyboard, skill 2, speed 100; a hop every 400 ms, mostly up into the traffic, for 45 s, which
# loses the five frogs; a name for the table at 60 s and no second game. The close at 120 s ends a game that went
# otherwise.
hops=(Up Up Left Up Right Up Down Up)
{
  echo '0 "k"'; echo '300 "2"'; echo '400 Enter'; echo '700 Enter'
  for ((i = 0; i < 110; i++)); do echo "$((1200 + 400 * i)) ${hops[$((i % 8))]}"; done
  echo '60000 "ANN"'; echo '60000 Enter'; echo '61000 "n"'
  echo '120000 close'
} >"$work/game.txt"

mkdir "$work/recorded" "$work/window" "$work/headless"
run() {  # folder, options...: runs the program there; prints its status
  local folder=$1
  shift
  local status=0
  (cd "$work/$folder" && timeout 300 "$binary" "$@" >out.txt 2>err.txt) || status=$?
  echo "$status"
}

echo "Recording a game in the window under Xvfb :$display (about 61 s) ..."
recorded=$(run recorded --mute --script "$work/game.txt" --record "$work/game.rec")
echo "Playing it back in the window (as long again) ..."
window=$(run window --mute --playback "$work/game.rec" --playback-scores played.SCO)
echo "Playing it back headless ..."
headless=$(run headless --headless --playback "$work/game.rec" --playback-scores played.SCO)

same=yes
report() {  # label, status, folder, score file
  local score
  score=$(tr '\n' ' ' <"$work/$3/out.txt")
  printf '  %-20s exit status %s; %s; score file %s bytes, md5 %s\n' "$1" "$2" "${score:-no score printed}" \
    "$(stat -c %s "$work/$3/$4" 2>/dev/null || echo -)" \
    "$(md5sum <"$work/$3/$4" 2>/dev/null | cut -c1-12 || echo -)"
  sed 's/^/    stderr: /' "$work/$3/err.txt"
}
echo "== the window's game"
report "recorded (window)" "$recorded" recorded leaper.SCO
report "played in window" "$window" window played.SCO
report "played headless" "$headless" headless played.SCO
cmp -s "$work/recorded/leaper.SCO" "$work/window/played.SCO" || same=no
cmp -s "$work/recorded/leaper.SCO" "$work/headless/played.SCO" || same=no
cmp -s "$work/window/out.txt" "$work/headless/out.txt" || same=no
[ "$recorded" = "$window" ] && [ "$recorded" = "$headless" ] || same=no
echo "  the recording: $(wc -l <"$work/game.rec") lines, $(stat -c %s "$work/game.rec") bytes"
echo "  score files, scores and statuses alike: $same"

# Five minutes of random hops (a fixed seed, so the same game every time), headless: skill 1 at speed 300, at which
# the frogs last the five minutes; F10 ends the game at 300 s (again every half second for a while, since the
# keyboard is emptied whenever a new frog is placed), and no second game.
mkdir "$work/five"
RANDOM=14
sideways=(Down Left Right)
{
  echo '0 "k"'; echo '100 Enter'; echo '150 "300"'; echo '200 Enter'
  t=700
  while [ $t -lt 300000 ]; do
    if [ $((RANDOM % 100)) -lt 2 ]; then echo "$t Up"; else echo "$t ${sideways[$((RANDOM % 3))]}"; fi
    t=$((t + 200 + RANDOM % 600))
  done
  for ((t = 300000; t <= 306000; t += 500)); do echo "$t F10"; done
  echo '308000 "n"'
} >"$work/five.txt"
five=$(run five --headless --script "$work/five.txt" --clock 12:00:00 --record "$work/five.rec")
last=$(grep -E '^(wait|cut) ' "$work/five.rec" | tail -1 | awk '{ printf "%.1f", $2 / 1e9 }')
echo "== five minutes of random hops, headless"
echo "  exit status $five; the last key came at $last s; $(grep -c . "$work/five.txt") script lines"
echo "  the recording: $(wc -l <"$work/five.rec") lines, $(stat -c %s "$work/five.rec") bytes" \
  "($(grep -c '^key none' "$work/five.rec") polls that found no key)"

[ "$same" = yes ]
