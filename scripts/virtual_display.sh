# shellcheck shell=bash
# Sourced by the scripts in scripts/ (which run with `set -euo pipefail`): a work folder that is removed at the
# end together with every process the script started, the Debian packages a script needs, a virtual X display
# and a sound server of our own.

scripts_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# make_work_folder: makes a new folder in ${TMPDIR:-/tmp}, sets work to it, and exports XDG_RUNTIME_DIR as a
# folder in it: what the programs keep there (the sound server's socket, a sound client's runtime files, which
# would otherwise land in TMPDIR) goes with it, and the game finds no desktop's sound server. From then on the
# script's end, whether it finishes, fails or is stopped (EXIT, INT, TERM), ends every background job still
# running (Xvfb, the sound server, the game, a capture: SIGTERM, and SIGKILL for one still there five seconds
# later) and waits for it, then runs the commands given to at_exit, then removes the folder unless keep_work is
# set. The script's exit status is kept (130 after INT, 143 after TERM).
make_work_folder() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$(basename "$0" .sh).XXXXXX")
  export XDG_RUNTIME_DIR="$work/xdg"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  keep_work=""
  at_exit_commands=()
  trap end_of_script EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

# at_exit COMMAND: COMMAND (a line of shell) is run at the script's end, after its processes are ended and
# before its work folder is removed; one that fails does not stop the others.
at_exit() {
  at_exit_commands+=("$1")
}

# The cleanup of make_work_folder; a second Ctrl-C does not cut it short.
end_of_script() {
  local line
  trap '' INT TERM
  stop_jobs
  for line in "${at_exit_commands[@]}"; do eval "$line" || true; done
  if [ -n "$keep_work" ]; then echo "measurements kept in $work" >&2; else rm -rf "$work" || true; fi
}

# stop_jobs: ends the script's background jobs that are still running and waits for them, so that none writes
# into the work folder while it is removed and Xvfb has taken its lock files away when the script ends.
stop_jobs() {
  local running
  running=$(jobs -pr)
  [ -n "$running" ] || return 0
  # shellcheck disable=SC2086
  kill $running 2>/dev/null || true
  for _ in $(seq 50); do
    running=$(jobs -pr)
    [ -n "$running" ] || break
    sleep 0.1
  done
  # shellcheck disable=SC2086
  [ -z "$running" ] || kill -KILL $running 2>/dev/null || true
  wait 2>/dev/null || true
}

# install_packages PACKAGE ...: installs whichever of the Debian packages is missing, as `make install-packages`
# does: as root, or through sudo when it asks for no password; otherwise it prints the apt-get install line and
# returns 1 (which ends a script under set -e). What make says goes to stderr, so that a script's output stays
# its own.
install_packages() {
  make -C "$scripts_root" --no-print-directory install-packages PACKAGES="$*" >&2 || return 1
}

# build_bench TARGET: builds TARGET in the optimised build with the benchmarks and probes, build-bench (JOBS
# parallel jobs, default: all cores), and prints the program's path.
build_bench() {
  cmake -S "$scripts_root" -B "$scripts_root/build-bench" -DCMAKE_BUILD_TYPE=Release -DLEAPER_BUILD_BENCH=ON \
    -DLEAPER_BUILD_TESTS=OFF >/dev/null
  cmake --build "$scripts_root/build-bench" -j "${JOBS:-$(nproc)}" --target "$1" >/dev/null
  echo "$scripts_root/build-bench/$1"
}

# start_virtual_display SIZE LOG: starts Xvfb (screen SIZE, such as 1280x1024x24; its output to LOG) on a display
# number that nobody uses, waits for it, and sets display and DISPLAY. It is ended at the script's end (see
# make_work_folder).
start_virtual_display() {
  display=""
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
  done
  [ -n "$display" ] || { echo "no free X display number" >&2; exit 2; }
  Xvfb ":$display" -screen 0 "$1" -nolisten tcp >"$2" 2>&1 &
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
  export DISPLAY=":$display"
}

# start_null_sound_server: a PulseAudio server of our own, in the runtime folder of make_work_folder (its log in
# the work folder), with nothing but a null sink named "measure"; sets pulse_pid (empty without PulseAudio). It is
# ended at the script's end.
start_null_sound_server() {
  pulse_pid=""
  command -v pulseaudio >/dev/null || return 0
  pulseaudio --daemonize=no -n --exit-idle-time=-1 --log-target=file:"$work/pulse.log" \
    --load=module-native-protocol-unix --load="module-null-sink sink_name=measure" 2>/dev/null &
  # shellcheck disable=SC2034  # read by the scripts
  pulse_pid=$!
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl set-default-sink measure 2>/dev/null || true
}

# null_sink_format: the format of the server's first sink, as pactl gives it ("s16le 2ch 44100Hz").
null_sink_format() {
  pactl list sinks 2>/dev/null | awk '/Sample Specification/ { print $3, $4, $5; exit }'
}

# cpu_ns PID: the CPU time of every thread of a process, in nanoseconds.
cpu_ns() {
  local total=0 t run
  for t in /proc/"$1"/task/*/schedstat; do
    read -r run _ <"$t" 2>/dev/null && total=$((total + run))
  done
  echo "$total"
}

# program_at PATH: PATH made absolute, after checking that a program is there (status 2 and a message if not).
program_at() {
  [ -x "$1" ] || { echo "no program at $1: build it first (make build)" >&2; return 2; }
  echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
}
