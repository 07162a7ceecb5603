#!/usr/bin/env bash
# Plays a whole game in the window with nothing but SDL's virtual game controller, under a virtual X display: A
# chooses the joystick at the first prompt, the D-pad and A type the skill and Start enters it and the speed, the
# stick held up loses every frog, the name for the top ten is typed letter by letter (up and down change the
# letter offered, A types it, B deletes), Start ends it, and B answers "play again" with N. The controller
# waits for each prompt on the screen, as a player would. Passes when the run ends by itself (status 0) with the
# name in the saved table; the window's title is read at the name prompt, where it names the letter offered.
#
#   scripts/play_by_pad.sh [OUT]      (default OUT: a new temporary folder, removed at the end)
#
# Builds bench/window/virtual_stick_demo.cpp in build-bench (JOBS parallel jobs, default: all cores). Needs Xvfb and
# x11-utils, installed as make install-packages installs them.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=virtual_display.sh
. "$root/scripts/virtual_display.sh"
install_packages xvfb x11-utils
demo=$(build_bench virtual_stick_demo)
make_work_folder
if [ $# -ge 1 ]; then
  out=$1
  mkdir -p "$out"
  out=$(cd "$out" && pwd)
else
  out=$work
fi
start_virtual_display 1280x1024x24 "$out/xvfb.log"

# The game's script: no keys, only the screen at the name prompt's end.
: >"$out/game.txt"
cat >"$out/plan.txt" <<'EOF_PLAN'
300 attach
# K or J: A takes the gamepad (J).
0 await controls
200 press a
250 release a
# The skill: 1 is offered, up makes it 2, A types it, Start enters it; Start keeps the speed.
0 await number
200 press dpup
250 release dpup
400 press a
450 release a
600 press start
650 release start
900 press start
950 release start
0 await play
300 axis lefty -32768
0 await name
0 axis lefty 0
# B, A, then C typed and deleted: "BA".
200 press dpup
250 release dpup
400 press a
450 release a
600 press dpdown
650 release dpdown
800 press a
850 release a
1000 press dpup
1050 release dpup
1200 press dpup
1250 release dpup
1400 press a
1450 release a
1600 press b
1650 release b
2200 press start
2250 release start
0 await replay
300 press b
350 release b
EOF_PLAN

title() { xwininfo -root -tree | grep -o '"Leaper[^"]*"' | head -1 || true; }
cd "$out"
rm -f leaper.SCO
# A game the controller cannot finish is cut after three minutes.
timeout 180 "$demo" game.txt plan.txt 2>"$out/demo.log" &
demo_pid=$!
# The title while the name is typed.
name_title=""
for _ in $(seq 1800); do
  if grep -q "await name" "$out/demo.log" 2>/dev/null; then
    sleep 0.5
    name_title=$(title)
    break
  fi
  kill -0 "$demo_pid" 2>/dev/null || break
  sleep 0.1
done
status=0
wait "$demo_pid" || status=$?

echo "== the controller's steps"
sed -n 's/^virtual_stick_demo: *\([0-9]\)/\1/p' "$out/demo.log"
echo "== the title at the name prompt: $name_title"
fail=0
[ "$status" = 0 ] || { echo "FAIL: the run ended with status $status, not 0 (its own end)"; fail=1; }
if [ -f leaper.SCO ] && grep -q $'^BA\r$' leaper.SCO; then
  echo "the saved table holds the name BA"
else
  echo "FAIL: the saved table does not hold the name BA"; fail=1
fi
case "$name_title" in
  *"Up/down: "*"A types it"*) echo "the title names the letter offered" ;;
  *) echo "FAIL: the title at the name prompt names no letter"; fail=1 ;;
esac
[ "$fail" = 0 ] && echo "PASS: a whole game played with the virtual controller alone"
exit "$fail"
