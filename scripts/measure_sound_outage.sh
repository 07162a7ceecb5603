#!/usr/bin/env bash
# What a sound server that stops answering costs the window, under a virtual X display with a PulseAudio null
# sink of our own:
#   1. the server stopped (SIGSTOP) before the start: the time from the exec to the window's first frame (its first
#      damage) and to the game moving (the first drawing of the game's prompt), then SIGTERM 3 s after
#      the start and the time from it to the exit, and what the program said, for three runs;
#   2. the server stopped (SIGSTOP) 5 s into a game and let go on (SIGCONT) 5 s later, and
#   3. the server killed (SIGKILL) 5 s into a game and a new one started 3 s later: for each, what the program said
#      and when (seconds from its start), its CPU during the outage, and how much sound the sink's monitor (recorded
#      with parec from the moment the server is back) holds. (When the sound came back is told by the program's
#      line: a null sink renders its first two seconds ahead, so a recording's own times are no clock then.)
#
#   scripts/measure_sound_outage.sh [path/to/leaper]       (default: build/leaper; run `make build` first)
#   PARTS="1 2 3" chooses the parts; KEEP=1 keeps the recordings and what the program said.
#
# Needs Xvfb, PulseAudio, a C compiler and the X11 and XDamage development files: missing Debian packages are
# installed as `make install-packages` does. Takes about two minutes.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=virtual_display.sh
. "$root/scripts/virtual_display.sh"
binary=$(program_at "${1:-$root/build/leaper}")
parts=${PARTS:-1 2 3}

install_packages xvfb pulseaudio pulseaudio-utils gcc libxdamage-dev libx11-dev
make_work_folder
keep_work=${KEEP:-}
start_virtual_display 1280x1024x24 "$work/xvfb.log"

# The watcher: starts the program (the clock starts just before the exec), asks for damage reports on its
# windows, and prints the milliseconds to the first damage of one of them that is on view and to the first one
# after which the window shows the game's prompt; sends SIGTERM at a given time; then the milliseconds from it to
# the exit.
cat >"$work/watch.c" <<'EOF'
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static struct timespec start;
static double since(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (t.tv_sec - start.tv_sec) * 1e3 + (t.tv_nsec - start.tv_nsec) / 1e6;
}
static int ignore(Display *d, XErrorEvent *e) { (void)d; (void)e; return 0; }

/* How many of a window's pixels (every other one of every other row) are not black; -1: not on view. The blank
   screen the window first shows has a few dozen at most, the prompt the game draws first a thousand. */
static long lit(Display *d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return -1;
  XImage *image = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!image) return -1;
  long count = 0;
  for (int y = 0; y < a.height; y += 2)
    for (int x = 0; x < a.width; x += 2)
      if ((XGetPixel(image, x, y) & 0xffffff) != 0) ++count;
  XDestroyImage(image);
  return count;
}

int main(int argc, char **argv) {
  if (argc < 3) return 2;
  const double termAt = atof(argv[1]);
  Display *d = XOpenDisplay(NULL);
  int damageEvent, damageError;
  if (!d || !XDamageQueryExtension(d, &damageEvent, &damageError)) return 2;
  XSetErrorHandler(ignore);
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t child = fork();
  if (child == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  double first = -1, moved = -1, termed = -1, ended = -1;
  while (ended < 0 && since() < 60000) {
    struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
    if (!XPending(d)) poll(&p, 1, 10);
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == CreateNotify && !e.xcreatewindow.override_redirect) {
        XDamageCreate(d, e.xcreatewindow.window, XDamageReportNonEmpty);
      } else if (e.type == damageEvent + XDamageNotify) {
        const XDamageNotifyEvent *n = (XDamageNotifyEvent *)&e;
        XDamageSubtract(d, n->damage, None, None);
        const long pixels = moved < 0 ? lit(d, n->drawable) : -1;
        if (pixels < 0) continue;
        if (first < 0) first = since();
        if (pixels > 200) moved = since();
      }
    }
    if (termed < 0 && since() >= termAt) {
      kill(child, SIGTERM);
      termed = since();
    }
    if (waitpid(child, NULL, WNOHANG) == child) ended = since();
  }
  if (ended < 0) {
    kill(child, SIGKILL);
    waitpid(child, NULL, 0);
  }
  printf("%.0f %.0f %.0f\n", first, moved, ended < 0 ? -1 : ended - termed);
  return 0;
}
EOF
cc -O2 -o "$work/watch" "$work/watch.c" -lXdamage -lX11

# stamped FILE: each line read, with the seconds since $t0 before it, into FILE.
stamped() {
  while IFS= read -r line; do
    printf '%6.2f s  %s\n' "$(echo "$(date +%s.%N) - $t0" | bc)" "$line"
  done >"$1"
}

# sound_in FILE: how much of a raw s16le mono recording at 44100 Hz holds sound (10 ms blocks with a sample that
# is not silence), of how much recorded.
sound_in() {
  python3 - "$1" <<'PY'
import array, sys
samples = array.array("h", open(sys.argv[1], "rb").read())
blocks = [samples[i:i + 441] for i in range(0, len(samples), 441)]
loud = sum(1 for b in blocks if max(map(abs, b), default=0) > 300)
print(f"{loud / 100:.2f} s of sound in {len(samples) / 44100:.2f} s recorded")
PY
}

if [[ " $parts " == *" 1 "* ]]; then
  echo "== 1. the sound server stopped before the start (ms from the exec; -1: never)"
  # A fresh server each time: a stopped one keeps the connections of the runs before in its queue.
  for run in 1 2 3; do
    start_null_sound_server
    [ -n "$pulse_pid" ] || { echo "no sound server" >&2; exit 2; }
    kill -STOP "$pulse_pid"
    read -r first moved exit_after < <("$work/watch" 3000 "$binary" 2>"$work/stopped.err")
    echo "  run $run: first frame $first ms, the game moving $moved ms;" \
      "SIGTERM at 3000 ms, exit $exit_after ms after it"
    kill -KILL "$pulse_pid"
    wait "$pulse_pid" 2>/dev/null || true
  done
  sed 's/^/  said (the last run): /' "$work/stopped.err"
fi

# A game: keyboard, skill 1, speed 100, a hop every 300 ms from 1 s on, closed at 18 s.
hops=(Up Up Left Up Right Up Down Up Up Left)
{
  echo '0 "k"'; echo '100 Enter'; echo '200 Enter'
  for ((t = 1000; t < 18000; t += 300)); do echo "$t ${hops[$(((t / 300) % 10))]}"; done
  echo '18000 close'
} >"$work/play.txt"

# outage NAME HOW: a game during which the server is dealt with at 5 s (HOW: stop or kill) and is back at 10 s
# (stopped) or 8 s (killed).
outage() {
  local name=$1 how=$2 leaper_pid c0 c1 back_at
  start_null_sound_server
  t0=$(date +%s.%N)
  "$binary" --script "$work/play.txt" 2> >(stamped "$work/$name.err") >/dev/null &
  leaper_pid=$!
  sleep 5
  c0=$(cpu_ns "$leaper_pid")
  if [ "$how" = stop ]; then
    kill -STOP "$pulse_pid"
    sleep 5
    c1=$(cpu_ns "$leaper_pid")
    kill -CONT "$pulse_pid"
    back_at=10
  else
    kill -KILL "$pulse_pid"
    wait "$pulse_pid" 2>/dev/null || true
    sleep 3
    c1=$(cpu_ns "$leaper_pid")
    start_null_sound_server
    back_at=8
  fi
  parec --raw --format=s16le --rate=44100 --channels=1 --latency-msec=10 -d "$(pactl get-default-sink).monitor" \
    >"$work/$name.raw" &
  local rec_pid=$!
  local status=0
  wait "$leaper_pid" || status=$?
  kill "$rec_pid" 2>/dev/null || true
  wait "$rec_pid" 2>/dev/null || true
  sleep 0.2
  echo "  exit status $status; the game's CPU while the server was out: $(( (c1 - c0) / 1000000 )) ms"
  echo "  the sink's monitor from the server's return (at ${back_at} s) to the end: $(sound_in "$work/$name.raw")"
  sed -n 's/^/  said: /p' "$work/$name.err"
  kill -KILL "$pulse_pid" 2>/dev/null || true
  wait "$pulse_pid" 2>/dev/null || true
}

if [[ " $parts " == *" 2 "* ]]; then
  echo "== 2. the sound server stopped 5 s into a game, let go on 5 s later"
  outage stopped stop
fi
if [[ " $parts " == *" 3 "* ]]; then
  echo "== 3. the sound server killed 5 s into a game, a new one started 3 s later"
  outage killed kill
fi
