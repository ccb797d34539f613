#!/usr/bin/env bash
# Writes the screenshots of the game's screens in docs/shots/ with the desktop client's own
# drawing, headless (no display needed). Usage: scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cd "$root"
mkdir -p docs/shots
game=("$build/skirmish-lines" --seed 4)
walk=(--set TutorialPlayed=1 --set force_campaign_first_time=1 --set UI_TUTO_DONE=1 --set PPA=1)
"${game[@]}" "${walk[@]}" --script scripts/screens.play >/dev/null
# The studio with both armies, and its battlefield chooser.
"${game[@]}" "${walk[@]}" --do "press goStudio" --do "until state=studio" \
    --do "press nextUnit" --do "hold add 0.9" --do "press nextUnit" --do "press nextUnit" --do "hold add 0.6" \
    --do "press selectEnemyInStudio" --do "press nextUnit" --do "press nextUnit" --do "press nextUnit" \
    --do "hold add 0.9" --do "wait 0.6" --do "shot docs/shots/selection-studio.png" \
    --do "press location" --do "wait 0.8" --do "shot docs/shots/chooser.png" >/dev/null
# A fresh installation: the first screen.
"${game[@]}" --do "wait 1" --do "shot docs/shots/first-start.png" >/dev/null
# The same battle screen on other window shapes.
for size in 360x640 768x1024 1280x720; do
    "$build/skirmish-lines" --screenshot "docs/shots/battle-$size.png" --at 30 --seed 3 \
        --width "${size%x*}" --height "${size#*x}" >/dev/null
done
echo "screenshots in docs/shots/"
