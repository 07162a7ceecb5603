#!/usr/bin/env bash
# Builds the Debian package (`make deb`, which also runs lintian on it), installs it on this machine, starts the installed game from its desktop entry's
# Exec line under a virtual X display, checks that the table lands in the player's data folder, and removes the
# package again.
#
#   [JOBS=N] scripts/check_deb.sh      (as root: it installs and removes the package `leaper`)
#
# The package leaper must not be installed before; Xvfb is installed when missing.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" = 0 ] || { echo "check_deb.sh installs a package: run it as root" >&2; exit 2; }
if dpkg -s leaper >/dev/null 2>&1; then
  echo "the package leaper is installed already; remove it first (apt-get remove leaper)" >&2
  exit 2
fi
# shellcheck source=virtual_display.sh
. "$root/scripts/virtual_display.sh"
install_packages xvfb

make_work_folder
# The package is removed at the end, whatever happened, once it has been installed.
installed=""
remove_package() {
  [ -z "$installed" ] || DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq leaper >/dev/null 2>&1
}
at_exit remove_package
fail() { echo "FAIL: $*" >&2; exit 1; }

echo "== make deb"
make -C "$root" deb ${JOBS:+JOBS=$JOBS} >"$work/deb.log" 2>&1 || { tail -30 "$work/deb.log"; fail "make deb"; }
deb=$(ls "$root"/leaper_*.deb)
echo "$deb"
dpkg -c "$deb"

echo "== apt-get install $deb"
DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb"
installed=yes

echo "== dpkg -L leaper"
dpkg -L leaper | tee "$work/files.txt"
for f in /usr/games/leaper /usr/share/applications/leaper.desktop /usr/share/man/man6/leaper.6.gz \
         /usr/share/doc/leaper/copyright /usr/share/doc/leaper/changelog.gz \
         /usr/share/metainfo/invalid.leaper.leaper.metainfo.xml \
         /usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/leaper.png; do
  grep -qx -e "$f" "$work/files.txt" || fail "dpkg -L lacks $f"; [ -e "$f" ] || fail "$f is not on disk"
done
man -w leaper >/dev/null || fail "man does not find leaper(6)"

# The command of the desktop entry, as a launcher runs it (the entry has no field codes to expand).
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/leaper.desktop)
[ -n "$exec_line" ] || fail "the desktop entry has no Exec line"
echo "== Exec=$exec_line"
read -r -a command <<<"$exec_line"

start_virtual_display 1280x1024x24 "$work/xvfb.log"

# The entry's command with a script added, in a player's fresh home, from a folder that is not the data folder,
# with the PATH a player's session has on Debian (root's lacks /usr/games). Prints the exit status.
player_path=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
run_entry() {
  local home=$1 script=$2
  shift 2
  mkdir -p "$home"
  (cd / && env -u XDG_DATA_HOME HOME="$home" PATH="$player_path" "$@" timeout 60 "${command[@]}" --script "$script" \
     >"$work/out.txt" 2>"$work/err.txt") && echo 0 || echo $?
}

echo "== a short game from the desktop entry: keyboard, the default settings, abort, no replay"
printf '0 "k"\n300 Enter\n600 Enter\n2000 F10\n3500 "n"\n' >"$work/game.txt"
status=$(run_entry "$work/ann" "$work/game.txt")
cat "$work/err.txt"
[ "$status" = 0 ] || fail "the game ended with status $status"
table="$work/ann/.local/share/leaper/leaper.SCO"
[ -f "$table" ] || fail "no table at $table"
stat -c '%a %n' "$work/ann/.local/share/leaper"
echo "table: $table ($(stat -c %s "$table") bytes)"

echo "== closed at the first prompt, with XDG_DATA_HOME set"
printf '1000 close\n' >"$work/close.txt"
status=$(run_entry "$work/bob" "$work/close.txt" XDG_DATA_HOME="$work/bob/data")
cat "$work/err.txt"
[ "$status" = 3 ] || fail "a closed run ended with status $status, not 3"
[ -d "$work/bob/data/leaper" ] || fail "no data folder $work/bob/data/leaper"
echo "data folder: $work/bob/data/leaper"

echo "== apt-get remove -y leaper"
DEBIAN_FRONTEND=noninteractive apt-get remove -y leaper
installed=""
! dpkg -s leaper >/dev/null 2>&1 || fail "leaper is still installed"
for f in /usr/games/leaper /usr/share/applications/leaper.desktop; do [ ! -e "$f" ] || fail "$f is left"; done
echo "check_deb: all passed"
