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

# install_missing PACKAGE:COMMAND ...: as root, installs the Debian packages whose command is missing; otherwise
# says which to install.
install_missing() {
  local missing="" pair
  for pair in "$@"; do command -v "${pair#*:}" >/dev/null || missing="$missing ${pair%%:*}"; done
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" = 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
  else
    echo "for all the measurements: sudo apt-get install$missing" >&2
  fi
}

# start_null_sound_server FOLDER: a PulseAudio server of our own (its runtime folder and log in FOLDER) with
# nothing but a null sink named "measure"; sets pulse_pid (empty without PulseAudio) and XDG_RUNTIME_DIR. The
# caller kills $pulse_pid.
start_null_sound_server() {
  pulse_pid=""
  export XDG_RUNTIME_DIR="$1/xdg"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  command -v pulseaudio >/dev/null || return 0
  pulseaudio --daemonize=no -n --exit-idle-time=-1 --log-target=file:"$1/pulse.log" \
    --load=module-native-protocol-unix --load="module-null-sink sink_name=measure" 2>/dev/null &
  pulse_pid=$!
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl set-default-sink measure 2>/dev/null || true
}

# null_sink_format: the format of the server's first sink, as pactl gives it ("s16le 2ch 44100Hz").
null_sink_format() {
  pactl list sinks 2>/dev/null | awk '/Sample Specification/ { print $3, $4, $5; exit }'
}

# program_at PATH: PATH made absolute, after checking that a program is there (status 2 and a message if not).
program_at() {
  [ -x "$1" ] || { echo "no program at $1: build it first (make build)" >&2; return 2; }
  echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
}

# build_stick_demo ROOT: builds scripts/virtual_stick_demo.cpp (the game steered by SDL's virtual controller) in
# ROOT/build-bench, with JOBS parallel jobs (default: all cores), and sets stick_demo to the program.
build_stick_demo() {
  cmake -S "$1" -B "$1/build-bench" -DCMAKE_BUILD_TYPE=Release -DLEAPER_BUILD_BENCH=ON -DLEAPER_BUILD_TESTS=OFF >/dev/null
  cmake --build "$1/build-bench" -j "${JOBS:-$(nproc)}" --target virtual_stick_demo >/dev/null
  stick_demo=$1/build-bench/virtual_stick_demo
}
