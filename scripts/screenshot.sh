#!/usr/bin/env bash
# Makes the README's screenshot: a headless run of docs/playfield.script, whose png dump is the picture. The
# time of day is fixed, so the random seed and with it the lanes are the same on every run.
#
#   scripts/screenshot.sh LEAPER OUTPUT.png      (`make screenshot` writes docs/playfield.png)
#
# The run happens in a scratch folder, so its score file lands nowhere.
set -euo pipefail

[ $# = 2 ] || { echo "usage: scripts/screenshot.sh LEAPER OUTPUT.png" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
leaper=$(realpath "$1")
out=$(realpath -m "$2")
# shellcheck source=virtual_display.sh
. "$root/scripts/virtual_display.sh"
make_work_folder

cp "$root/docs/playfield.script" "$work/"
(cd "$work" && "$leaper" --headless --clock 12:42:00 --script playfield.script)
cp "$work/playfield.png" "$out"
