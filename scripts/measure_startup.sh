#!/usr/bin/env bash
# Measures how soon the window is there under a virtual X display: from the exec of the program to its window
# being mapped (X's MapNotify) and to the first drawing into it (the first damage the X server reports for it),
# median and range of five runs, beside a bare SDL2 program that opens a window and presents one cleared frame
# with SDL's software renderer (built here from the few lines below, as the floor of what SDL itself costs).
#
#   scripts/measure_startup.sh [path/to/leaper] [runs]     (default: build/leaper, 5 runs)
#
# Needs Xvfb, a C compiler and the X11, XDamage and SDL2 development files: missing Debian packages are
# installed as `make install-packages` does.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=virtual_display.sh
. "$root/scripts/virtual_display.sh"
binary=$(program_at "${1:-$root/build/leaper}")
runs=${2:-5}

install_packages xvfb gcc libxdamage-dev libx11-dev libsdl2-dev
make_work_folder

# The watcher: listens to the root window for new top-level windows, asks for damage reports on each, starts the
# program (the clock starts just before the exec) and prints the milliseconds to the first MapNotify of one of
# its windows and to the first damage of a mapped one; then ends the program with SIGTERM.
cat >"$work/watch.c" <<'EOF'
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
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

int main(int argc, char **argv) {
  Display *d = XOpenDisplay(NULL);
  int damageEvent, damageError;
  if (!d || !XDamageQueryExtension(d, &damageEvent, &damageError) || argc < 2) return 2;
  XSetErrorHandler(ignore);
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t child = fork();
  if (child == 0) {
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  /* Map times of the windows now mapped; the first damage of one of them ends the watch. SDL maps and unmaps
     a small window of its own while it starts: a window unmapped again is forgotten. */
  Window windows[64];
  double mapTimes[64];
  int count = 0;
  double mapped = -1, painted = -1;
  while (painted < 0 && since() < 10000) {
    struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
    if (!XPending(d)) poll(&p, 1, 50);
    while (XPending(d) && painted < 0) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == CreateNotify && !e.xcreatewindow.override_redirect) {
        XDamageCreate(d, e.xcreatewindow.window, XDamageReportNonEmpty);
      } else if (e.type == MapNotify && !e.xmap.override_redirect && count < 64) {
        windows[count] = e.xmap.window;
        mapTimes[count++] = since();
      } else if (e.type == UnmapNotify) {
        for (int i = 0; i < count; i++)
          if (windows[i] == e.xunmap.window) windows[i] = 0;
      } else if (e.type == damageEvent + XDamageNotify) {
        const Drawable w = ((XDamageNotifyEvent *)&e)->drawable;
        for (int i = 0; i < count; i++)
          if (windows[i] == w) {
            mapped = mapTimes[i];
            painted = since();
          }
      }
    }
  }
  kill(child, SIGTERM);
  waitpid(child, NULL, 0);
  printf("%.1f %.1f\n", mapped, painted);
  return 0;
}
EOF

# The bare SDL2 program: a 1280x960 window, one cleared frame with the software renderer, then it waits.
cat >"$work/bare.c" <<'EOF'
#include <SDL.h>
int main(int argc, char **argv) {
  (void)argc; (void)argv;
  /* The window's pixels in the display's shared memory, as the software renderer is meant to use them (by
     default SDL would first try to put them in an OpenGL texture). */
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window *w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 960, 0);
  SDL_Renderer *r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  if (!w || !r) return 1;
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  SDL_Event e;
  while (SDL_WaitEvent(&e) && e.type != SDL_QUIT) {
  }
  SDL_Quit();
  return 0;
}
EOF

cc -O2 -o "$work/watch" "$work/watch.c" -lXdamage -lX11
# shellcheck disable=SC2046
cc -O2 -o "$work/bare" "$work/bare.c" $(sdl2-config --cflags --libs)

start_virtual_display 1920x1080x24 "$work/xvfb.log"
# No sound server is started: the program's audio device is opened as on a desktop without one (SDL falls back
# quickly); a run with one is the same apart from that device.

summary() {  # label, then the command
  local label=$1
  shift
  : >"$work/times"
  for _ in $(seq "$runs"); do
    "$work/watch" "$@" >>"$work/times" 2>/dev/null
    sleep 0.3
  done
  awk -v label="$label" '
    { m[NR] = $1; p[NR] = $2 }
    function median(a, n,   i, j, t) {
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    END {
      n = NR
      for (i = 1; i <= n; i++) { ms = ms sprintf(" %.0f", m[i]); ps = ps sprintf(" %.0f", p[i]) }
      printf "%-34s mapped %6.1f ms (runs:%s)   first painted %6.1f ms (runs:%s)\n", label, median(m, n), ms, median(p, n), ps
    }' "$work/times"
}

echo "Exec to window mapped and to first damage under Xvfb :$display, median of $runs (-1: never seen)"
summary "bare SDL2 software presenter" "$work/bare"
summary "leaper" "$binary"
summary "leaper --mute" "$binary" --mute
