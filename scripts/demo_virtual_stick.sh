#!/usr/bin/env bash
# Shows, under a virtual X display, a game controller steering the frog in joystick mode: SDL's virtual
# controller is plugged in at a prompt, its Start button gets through the prompts, Back pauses the game and Start
# goes on, its left stick and then its D-pad hop the frog, and it is pulled out while its stick is held up (the
# frog must then stay put); then the cursor-up key, standing in for the missing stick, hops the frog again. The
# window's title is read along the way. The game's own text and picture dumps are kept in OUT.
#
#   scripts/demo_virtual_stick.sh [OUT]      (default OUT: a new temporary folder)
#
# Builds scripts/virtual_stick_demo.cpp in build-bench (JOBS parallel jobs, default: all cores). Needs Xvfb,
# xdotool and xwininfo; as root, missing Debian packages are installed. The cars are not the script's to steer:
# a push that comes while a frog run over is being taken off moves nothing, so a run may show one hop fewer.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$(mktemp -d)}
mkdir -p "$out"
out=$(cd "$out" && pwd)

missing=""
command -v Xvfb >/dev/null || missing="$missing xvfb"
command -v xdotool >/dev/null || missing="$missing xdotool"
command -v xwininfo >/dev/null || missing="$missing x11-utils"
if [ -n "$missing" ]; then
  [ "$(id -u)" = 0 ] || { echo "please install:$missing" >&2; exit 2; }
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
fi

# shellcheck source=virtual_display.sh
. "$root/scripts/virtual_display.sh"
build_stick_demo "$root"
demo=$stick_demo

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
start_virtual_display 1280x1024x24 "$out/xvfb.log"

# The keys typed and the dumps, at milliseconds since the game started.
cat >"$out/game.txt" <<'EOF'
300 "j"
2400 text 1-before.txt
2400 png 1-before.png
3900 text 2-paused-by-back.txt
4500 text 3-still-paused.txt
7100 text 4-after-stick.txt
7100 png 4-after-stick.png
9600 text 5-after-dpad.txt
9600 png 5-after-dpad.png
10900 text 6-pulled-out.txt
10900 png 6-pulled-out.png
11900 text 7-pulled-out-a-second-later.txt
11900 png 7-pulled-out-a-second-later.png
15000 text 8-after-cursor-key.txt
15000 png 8-after-cursor-key.png
15300 close
EOF
# The controller: plugged in at the instructions, Start twice for Enter, Back (Esc: pause) while the frog waits
# on the bank and Start (a key: go on), the stick pushed up and then the D-pad, then pulled out with the stick
# held up. The frog reads the stick once a move, about every half second on the bank and every tenth of a second
# on the road: each push is held long enough to be seen and hops a few times, and the next one waits until a
# frog run over would be back on the bank.
cat >"$out/plan.txt" <<'EOF'
500 attach
1000 press start
1050 release start
1500 press start
1550 release start
3300 press back
3350 release back
4600 press start
4650 release start
4800 axis lefty -32768
5400 axis lefty 0
7300 press dpup
7900 release dpup
9800 axis lefty -32768
10400 detach
EOF

title() { xwininfo -root -tree | grep -o '"Leaper[^"]*"' | head -1 || true; }
cd "$out"
rm -f leaper.SCO
# A run that outlives its script is cut after half a minute.
timeout 30 "$demo" game.txt plan.txt 2>"$out/demo.log" &
demo_pid=$!
# The plan's clock starts when the demo says so.
for _ in $(seq 500); do grep -q started "$out/demo.log" && break; sleep 0.02; done
started=$(date +%s%3N)
# Sleeps until MS milliseconds after the start.
at() {
  local left=$(($1 - ($(date +%s%3N) - started)))
  [ "$left" -gt 0 ] && sleep "$((left / 1000)).$(printf '%03d' $((left % 1000)))"
  return 0
}
xdotool windowfocus "$(xdotool search --sync --name Leaper | head -1)"
{
  at 200; echo " 0.2 s: $(title)"
  at 1300; echo " 1.3 s: $(title)"
  at 10800; echo "10.8 s: $(title)"
  at 12100; xdotool keydown Up; echo "12.1 s: cursor up pressed"
  at 13900; xdotool keyup Up; echo "13.9 s: cursor up released"
} >"$out/titles.txt"
status=0
wait "$demo_pid" || status=$?

echo "== the controller's steps"
sed -n 's/^virtual_stick_demo: *\([0-9]\)/\1/p' "$out/demo.log"
echo "== the window's title, and the keyboard"
cat "$out/titles.txt"
echo "== the score line of each text dump"
for f in "$out"/[0-9]-*.txt; do printf '%-36s %s\n' "$(basename "$f")" "$(grep -o 'SCORE:.*[0-9]' "$f" | tr -s ' ')"; done
echo "== exit status $status (3: closed by the script); the dumps are in $out"
