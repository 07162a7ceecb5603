#!/usr/bin/env bash
# How long the program lives on after its window is closed: under a virtual X display, with PulseAudio on a null
# sink, the window is asked to close as a window manager does (WM_DELETE_WINDOW) a given time after the start,
# and the time from that request to the process's exit is printed, for five runs.
#
#   scripts/measure_close.sh [path/to/leaper] [seconds after the start, default 1.5] [leaper options ...]
#
# At 1.5 s without a script the game waits at the keyboard/joystick prompt. Needs Xvfb, xdotool, python3 and
# (optionally) PulseAudio: missing Debian packages are installed as `make install-packages` does.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=virtual_display.sh
. "$root/scripts/virtual_display.sh"
binary=$(program_at "${1:-$root/build/leaper}")
at=${2:-1.5}
shift $(( $# > 2 ? 2 : $# ))

install_packages xvfb xdotool python3
install_packages pulseaudio pulseaudio-utils || echo "(measuring without a sound server)" >&2

make_work_folder
start_virtual_display 1280x1024x24 "$work/xvfb.log"
start_null_sound_server

# Sends WM_DELETE_WINDOW to a window and prints the time it was sent (ns, CLOCK_REALTIME).
cat >"$work/close.py" <<'PY'
import ctypes, sys, time
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]
class XEvent(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
d = x.XOpenDisplay(None)
event = XEvent()
event.xclient.type = 33  # ClientMessage
event.xclient.window = int(sys.argv[1])
event.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.l[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
x.XSendEvent(d, int(sys.argv[1]), 0, 0, ctypes.byref(event))
x.XFlush.argtypes = [ctypes.c_void_p]
x.XFlush(d)
print(time.clock_gettime_ns(time.CLOCK_REALTIME))
PY

results=""
for _ in 1 2 3 4 5; do
  "$binary" "$@" >/dev/null 2>&1 &
  leaper_pid=$!
  sleep "$at"
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --name "eaper" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.05
  done
  [ -n "$window" ] || { echo "no window" >&2; exit 1; }
  sent=$(python3 "$work/close.py" "$window")
  status=0
  wait "$leaper_pid" || status=$?
  results="$results $(( ($(date +%s%N) - sent) / 1000000 ))"
done
echo "from the window's close to the exit:$results ms (exit status $status)"
