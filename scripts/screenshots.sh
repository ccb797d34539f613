#!/usr/bin/env bash
# Writes the screenshots of the game's screens in docs/shots/ with the desktop client's own
# drawing, headless (no display needed): every menu screen and popup, a battle on each
# battlefield, the pause popup, the win and lose popups of each mode, the battle's effects, and
# the battle screen on other window shapes, zoomed in and out. Usage: scripts/screenshots.sh [BUILD_DIR]
#
# Menu screens are walked with play steps (`--do`, `--script scripts/screens.play`) and `shot`;
# battles started straight from the options are taken with `--screenshot PATH --at SECONDS`.
# Every run is seeded, so the same build writes the same pictures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cd "$root"
out=docs/shots
mkdir -p "$out"
game=("$build/skirmish-lines")
# A player who has accepted the privacy policy and seen the tutorial and the selection demonstration.
walk=(--set TutorialPlayed=1 --set force_campaign_first_time=1 --set UI_TUTO_DONE=1 --set PPA=1)
# A run whose step is refused (a control hidden or covered) stops the script, naming the step.
run() {
    local log
    log=$("${game[@]}" "$@")
    if grep -q '"ok":false' <<<"$log"; then
        echo "screenshots.sh: skirmish-lines $*: a step was refused: $(grep '"ok":false' <<<"$log" | head -1)" >&2
        exit 1
    fi
}
# battle NAME SECONDS OPTIONS...: the frame of a battle started from the options.
battle() {
    local name=$1 at=$2
    shift 2
    run --screenshot "$out/$name.png" --at "$at" "$@"
}

# --- menus ---------------------------------------------------------------------------------------
# Home, the campaign page, the selection screen, the info popup's two pages, an army, the next
# battlefield's preview, battle 1's start, the pause popup, the fight and the lose popup.
run --seed 4 "${walk[@]}" --script scripts/screens.play
# The error popups: too few lines, a line over its cost limit, an army over its unit limit.
run --seed 4 "${walk[@]}" --do "press goCampaign" --do "until state=campaign" --do "press goToCompaignUnitSelection" \
    --do "wait 0.5" --do "press PlayGame" --do "wait 0.6" --do "shot $out/error-too-few-lines.png" \
    --do "press close" --do "until popup=none" \
    --do "hold add 4.5" --do "press add" --do "press add" --do "wait 0.6" --do "shot $out/error-line-cost.png" \
    --do "press close" --do "until popup=none" \
    --do "press nextUnit" --do "hold add 4.5" --do "press nextUnit" --do "press add" --do "press add" \
    --do "wait 0.6" --do "shot $out/error-unit-limit.png"
# ... and lines of the enemy's very kinds (battle 15's enemy: spear, knight, medic).
run --seed 4 "${walk[@]}" --set battleNumber=15 --do "press goCampaign" --do "until state=campaign" \
    --do "press goToCompaignUnitSelection" --do "wait 0.5" \
    --do "press nextUnit" --do "press nextUnit" --do "press add" --do "press nextUnit" --do "press nextUnit" \
    --do "press add" --do "press nextUnit" --do "press nextUnit" --do "press nextUnit" --do "press add" \
    --do "press PlayGame" --do "wait 0.6" --do "shot $out/error-same-kinds.png"
# Campaign battle 1 won with an army bought with the hold buttons, and the next control.
run --seed 2 "${walk[@]}" --do "press goCampaign" --do "until state=campaign" --do "press goToCompaignUnitSelection" \
    --do "press nextUnit" --do "press nextUnit" --do "press nextUnit" --do "hold add 1.9" \
    --do "press nextUnit" --do "hold add 1.9" --do "press previousUnit" --do "press previousUnit" --do "hold add 4.35" \
    --do "press PlayGame" --do "until scene=Game" --do "battle" --do "wait 0.8" --do "shot $out/end-campaign-win.png"
# The studio with both armies (the enemy's side chosen), and its battlefield chooser.
run --seed 4 "${walk[@]}" --do "press goStudio" --do "until state=studio" \
    --do "press nextUnit" --do "hold add 0.9" --do "press nextUnit" --do "press nextUnit" --do "hold add 0.6" \
    --do "press selectEnemyInStudio" --do "press nextUnit" --do "press nextUnit" --do "press nextUnit" \
    --do "hold add 0.9" --do "wait 0.6" --do "shot $out/selection-studio.png" \
    --do "press location" --do "wait 0.8" --do "shot $out/chooser.png"
# A fresh installation: the privacy policy to accept first, and its address shown as the browser opens.
run --seed 4 --do "wait 1" --do "shot $out/consent.png" --do "press openPP" --do "wait 0.3" --do "shot $out/url-notice.png"
# How to play: the tutorial pages (the second with its footprint trail walking), then the tutorial
# battle: its page, and a battle lost without a line pressed (a rare seed: a player who only
# watches wins nearly every one).
tutorial=(--do "press open" --do "wait 0.8" --do "shot $out/tutorial-page1.png" --do "press pushButton"
          --do "wait 0.4" --do "shot $out/tutorial-page2.png" --do "wait 2.1" --do "press pushButton"
          --do "wait 0.3" --do "press pushButton" --do "until scene=Game" --do "wait 0.8"
          --do "shot $out/tutorial-battle-page.png" --do "press startTutorial1")
run --seed 242 "${walk[@]}" "${tutorial[@]}" --do "battle" --do "wait 0.8" --do "shot $out/end-tutorial-lose.png"
# ... and won with the heavy line sent first.
run --seed 2 "${walk[@]}" --do "press open" --do "wait 0.5" --do "press pushButton" --do "wait 2.5" \
    --do "press pushButton" --do "wait 0.3" --do "press pushButton" --do "until scene=Game" --do "wait 0.5" \
    --do "press startTutorial1" --do "battle 0:1" --do "wait 0.8" --do "shot $out/end-tutorial-win.png"
# The selection screen's demonstration, where a player who has played the tutorial battle starts.
run --seed 4 --set TutorialPlayed=1 --set PPA=1 --do "until state=campaign" --do "wait 1.5" \
    --do "shot $out/selection-demonstration.png"
# The last army control, after battle 1 was lost with heavy 4, spear 1, hunter 2 and karate 2 (the
# keys a launch writes): the selection starts empty, and the control fills the army in again, all
# but the hunters (not recruited into the browser: a note names them). Both window shapes.
kept=(--set lastArmy.campaign.battle=1 --set lastArmy.campaign.player0=1000004 --set lastArmy.campaign.player1=2000001
      --set lastArmy.campaign.player2=7000002 --set lastArmy.campaign.player3=2)
for size in 540x960 1280x720; do
    run --seed 4 --width "${size%x*}" --height "${size#*x}" "${walk[@]}" "${kept[@]}" --do "press goCampaign" \
        --do "until state=campaign" --do "press goToCompaignUnitSelection" --do "wait 0.6" \
        --do "shot $out/selection-last-army-$size.png" --do "press refillLastArmy" --do "wait 0.6" \
        --do "shot $out/selection-last-army-filled-$size.png"
done

# --- battles ---------------------------------------------------------------------------------------
# Each battlefield with the same two armies, 22 s in; 9 is Grand Plain, the field for huge battles.
armies=(--player knight:6,spear:8,hunter:3,medik:2 --enemy heavy:8,karate:10,brute:2,freezer:2)
for n in 1 2 3 4 5 6 7 8 9; do
    battle "battlefield-$n" 22 --seed 3 --mode studio --location "$n" "${armies[@]}"
done
# The win and lose popups of the studio and of random battles.
battle end-studio-win 77.5 --seed 3 --mode studio --location 5 --player knight:10,medik:4,freezer:3 --enemy spear:6,karate:6,heavy:2
battle end-studio-lose 62.8 --seed 3 --mode studio --location 5 --player spear:4,karate:4,heavy:2 --enemy knight:10,medik:4,freezer:3
battle end-random-win 86.3 --seed 13 --mode random
battle end-random-lose 99.2 --seed 4 --mode random

# --- what the battle shows -------------------------------------------------------------------------
# Gas clouds and frost fields; a vortex; mines; an air strike's signal and a bomb's target; a mage's
# conversion beam; the medics' heal pulses; a crowd of every kind.
# Support kinds behind a few heavies against a line of karate and spear fighters on Training Grounds.
front=(--seed 3 --mode studio --location 1 --enemy karate:12,spear:8)
battle effect-gas 15 "${front[@]}" --player gas:3,heavy:4
battle effect-frost 13.2 "${front[@]}" --player freezer:3,heavy:4
battle effect-vortex 11.8 "${front[@]}" --player vortex:2,heavy:4
battle effect-mines 10.5 "${front[@]}" --player landmine:3,heavy:4
battle effect-airstrike-signal 34 "${front[@]}" --player airstrike:3,heavy:4
battle effect-airstrike-bomb 35.3 "${front[@]}" --player airstrike:3,heavy:4
battle effect-conversion 45.15 --seed 3 --mode studio --location 6 --player knight:6,airstrike:3,mage:2 --enemy knight:6,spear:8,brute:2
battle effect-heal-pulse 28.5 --seed 3 --mode studio --location 1 --player knight:8,medik:5,hammer:4 --enemy spear:12,karate:10
battle battle-crowd 4 --seed 3 --mode studio --location 3 --player karate:1 --enemy karate:1 --crowd 110

# --- other window shapes ---------------------------------------------------------------------------
# (960 x 540 and 851 x 393, a phone turned, in the landscape layout: larger rows, the controls at their ends.)
for size in 360x640 768x1024 1280x720 1920x1080 960x540 851x393; do
    run --screenshot "$out/battle-$size.png" --at 30 --seed 3 --width "${size%x*}" --height "${size#*x}"
done
# A phone turned: the pause popup, and a random battle's end popup with its summary card beside it.
run --seed 3 --width 851 --height 393 "${walk[@]}" --do "press goRandom" --do "until scene=Game" --do "wait 2" \
    --do "press stopGame" --do "until popup=pausePopUp" --do "wait 0.5" --do "shot $out/pause-851x393.png" \
    --do "press close" --do "battle" --do "wait 0.8" --do "shot $out/end-random-851x393.png"
# The field zoomed as the wheel, a pinch and a drag leave it, on a phone and a landscape window:
# the first view (the field's width filling the window), nearer on the fight, and the whole field.
for size in 540x960 1280x720; do
    run --seed 3 --width "${size%x*}" --height "${size#*x}" "${walk[@]}" --do "press goRandom" --do "until scene=Game" \
        --do "wait 25" --do "shot $out/field-first-$size.png" --do "view 2 0 2" --do "shot $out/field-near-$size.png" \
        --do "view 0.1" --do "shot $out/field-whole-$size.png"
done
# --- a tablet -------------------------------------------------------------------------------------
# The tablet layout (an iPad's model text) at a tablet's shape and at its full resolution: the home
# screen, the campaign level page, the selection screen and a battle.
for size in 768x1024 1536x2048; do
    tablet=(--model iPad8,1 --width "${size%x*}" --height "${size#*x}")
    run --seed 4 "${walk[@]}" "${tablet[@]}" --do "wait 0.5" --do "shot $out/tablet-home-$size.png" \
        --do "press goCampaign" --do "until state=campaign" --do "wait 0.6" --do "shot $out/tablet-campaign-$size.png" \
        --do "press goToCompaignUnitSelection" --do "wait 0.6" --do "shot $out/tablet-selection-$size.png"
    run --screenshot "$out/tablet-battle-$size.png" --at 30 --seed 3 "${tablet[@]}"
done
echo "screenshots in $out/"
