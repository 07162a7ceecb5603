# Sourced by the scripts that run the window under a virtual X display.
#
# start_virtual_display SIZE LOG: starts Xvfb (screen SIZE, such as 1280x1024x24; its output to LOG) on a display
# number that nobody uses, waits for it, and sets display, xvfb_pid and DISPLAY. The caller kills $xvfb_pid.
start_virtual_display() {
  display=""
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
  done
  [ -n "$display" ] || { echo "no free X display number" >&2; exit 2; }
  Xvfb ":$display" -screen 0 "$1" -nolisten tcp >"$2" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
  export DISPLAY=":$display"
}
