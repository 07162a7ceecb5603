#!/usr/bin/env bash
# Prints the script of the game-length run the measurements play: keyboard, skill 1, speed 100, random hops (a
# fixed seed), three games (F10 and "y" start the next at 20 s and 42 s, whether the last one ended in time or
# not), still in play at 60 s; F10 ends the last at 75 s and "n" declines another, at 82 s. Recorded headless
# with --clock 12:00:00, it is the same recording every time.
#
#   scripts/game_script.sh > game.txt
set -euo pipefail
RANDOM=8
moves=(Up Left Right Up Down Left Right Up)
echo '0 "k"'; echo '100 Enter'; echo '200 Enter'
for game in 0 1 2; do
  from=$((game * 22000))
  until=$((from + (game == 2 ? 30000 : 19000)))
  for ((t = from + 800; t < until; t += 150 + RANDOM % 500)); do echo "$t ${moves[$((RANDOM % 8))]}"; done
  if [ $game -lt 2 ]; then
    echo "$((from + 20000)) F10"; echo "$((from + 21000)) \"y\""; echo "$((from + 21500)) Enter"; echo "$((from + 21800)) Enter"
  fi
done
for ((t = 75000; t <= 80000; t += 500)); do echo "$t F10"; done
echo '82000 "n"'
