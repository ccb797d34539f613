#!/usr/bin/env bash
# Every file the programs write, given a path that holds something other than a regular file (a
# device, a folder with contents, a FIFO, a socket, a link to nothing): the program refuses with
# status 2 and one line naming the option and the path, never hangs, and nothing at the path or
# beside it is moved, replaced or added. Preferences that are not a regular file keep the language
# choice and the history beside them in memory too. A regular file is written (or a damaged one
# kept aside) as before.
#
#   bash tests/cli/file_targets.sh BATTLE_SIM [SKIRMISH_LINES]
set -uo pipefail
sim=$1
client=${2:-}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
work=$(mktemp -d /tmp/file-targets-XXXXXX)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data"  # the programs' own files (navmeshes) stay out of the user's folder
failed=0
fail() { echo "file_targets: $*" >&2; failed=1; }

# What is in a folder, recursively, with each entry's type (f d l p s c).
listing() { find "$1" -mindepth 1 -printf '%P %y\n' | sort; }

socket_at() { python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$1"; }

# place KIND PATH: puts a thing of that kind at PATH.
place() {
  case $1 in
    device) mknod "$2" c 1 3 ;;
    folder) mkdir -p "$2/inside" && echo kept >"$2/inside/kept.txt" ;;
    fifo) mkfifo "$2" ;;
    socket) socket_at "$2" ;;
    dangling) ln -s "$2.nowhere" "$2" ;;
  esac
}

# run WANT_STATUS WANT_TEXT COMMAND...: runs it (60 s at most: a hang fails) and checks the status
# and that stderr is one line holding WANT_TEXT.
run() {
  local want=$1 text=$2 status=0 err
  shift 2
  err=$(timeout 60 "$@" 2>&1 >/dev/null) || status=$?
  if [ "$status" = 124 ]; then fail "hung: $*"; return; fi
  if [ "$status" != "$want" ] || [[ "$err" != *"$text"* ]] || [ "$(printf '%s\n' "$err" | wc -l)" != 1 ]; then
    fail "$*: status $status, wanted $want and one line with \"$text\"; said: $err"
  fi
}

# refused KIND NAME OPTION TEXT COMMAND...: NAME (in a fresh folder) holds KIND; the command must
# refuse it and leave the folder as it was.
n=0
refused() {
  local kind=$1 name=$2 option=$3
  shift 3
  n=$((n + 1))
  local dir="$work/$n"
  mkdir -p "$dir"
  place "$kind" "$dir/$name" || { fail "cannot make a $kind here"; return; }
  local before
  before=$(listing "$dir")
  run 2 "$option: $dir/$name is " "$@" "$option" "$dir/$name"
  [ "$(listing "$dir")" = "$before" ] || fail "$* $option $dir/$name ($kind): the folder changed: $(listing "$dir")"
}

battle=(run --mode studio --location 1 --player karate:2 --enemy spear:2 --seed 1 --max-time 5)
kinds=(device folder fifo dangling)
# The shell cannot make a socket; python3 can, where it is installed (the unit tests make them always).
if command -v python3 >/dev/null; then kinds+=(socket); else echo "file_targets: no python3, so no socket case"; fi
for kind in "${kinds[@]}"; do
  refused "$kind" history.json --history "$sim" "${battle[@]}"
  refused "$kind" battle.json --record "$sim" "${battle[@]}"
  refused "$kind" timeline.json --timeline "$sim" "${battle[@]}"
  refused "$kind" timeline.png --timeline "$sim" "${battle[@]}"
  refused "$kind" matrix.png --png "$sim" balance --kinds karate,spear --runs 1 --max-time 5
  [ -n "$client" ] && refused "$kind" shot.png --screenshot "$client" --at 0.5
done

# A regular file where the folder should be (an unwritable folder, as root sees one), or no folder:
# refused before the run with status 2 (the history, which makes its folder, fails with status 1
# after the battle), one line naming the option, and the file stays as it was.
dir="$work/blocked"
mkdir -p "$dir"
echo kept >"$dir/blocker"
run 1 "--history: cannot make the folder $dir/blocker" "$sim" "${battle[@]}" --history "$dir/blocker/history.json"
for target in "--record battle.json" "--timeline t.json" "--timeline t.png"; do
  read -r option name <<<"$target"
  run 2 "$option: $dir/blocker/$name cannot be written: the folder $dir/blocker is not a folder" \
    "$sim" "${battle[@]}" "$option" "$dir/blocker/$name"
done
run 2 "--record: $dir/none/r.json cannot be written: the folder $dir/none does not exist" \
  "$sim" "${battle[@]}" --record "$dir/none/r.json"
run 2 "--png: $dir/blocker/m.png cannot be written" "$sim" balance --kinds karate,spear --runs 1 --max-time 5 --png "$dir/blocker/m.png"
[ -n "$client" ] && run 2 "--screenshot: $dir/blocker/s.png cannot be written" "$client" --screenshot "$dir/blocker/s.png" --at 0.5
[ "$(listing "$dir")" = "blocker f" ] && [ "$(cat "$dir/blocker")" = kept ] || fail "the blocker changed: $(listing "$dir")"

# A regular file is written; a damaged history is kept aside and a fresh one written.
dir="$work/regular"
mkdir -p "$dir"
run 0 "" "$sim" "${battle[@]}" --history "$dir/history.json" --record "$dir/battle.json" --timeline "$dir/t.png"
echo '{"kind": "history", "entr' >"$dir/damaged.json"
run 0 "kept it as $dir/damaged.json.damaged-1" "$sim" "${battle[@]}" --history "$dir/damaged.json"
for f in history.json battle.json t.png damaged.json damaged.json.damaged-1; do
  [ -f "$dir/$f" ] || fail "no regular file $dir/$f after writing: $(listing "$dir")"
done

# The play step "shot" given a FIFO says why in its line and goes on, without hanging.
if [ -n "$client" ]; then
  dir="$work/shot"
  mkdir -p "$dir"
  mkfifo "$dir/f.png"
  out=$(timeout 60 "$client" --do "shot $dir/f.png" --do "wait 0.1" 2>&1)
  status=$?
  [ "$status" = 124 ] && fail "shot into a FIFO hung"
  [[ "$out" == *'"ok":false'*"$dir/f.png is a FIFO, not a regular file"* && "$out" == *'"do":"wait 0.1","ok":true'* ]] ||
    fail "shot into a FIFO: status $status, said: $out"
  [ "$(listing "$dir")" = "f.png p" ] || fail "shot into a FIFO changed the folder: $(listing "$dir")"
fi

# The history beside usable preferences holds something else: the window and the play driver
# leave it where it is (one warning) and keep their battles in memory.
for kind in device folder fifo; do
  dir="$work/beside-$kind"
  mkdir -p "$dir"
  place "$kind" "$dir/history.json"
  before=$(listing "$dir")
  out=$(timeout 60 "$sim" play --prefs "$dir/prefs.json" --do "wait 0.1" 2>&1 >/dev/null)
  [ $? = 124 ] && fail "play beside a history that is a $kind hung"
  [[ "$out" == "history: $dir/history.json is a"*", not a regular file; battles are kept in memory only"* ]] ||
    fail "play beside a history that is a $kind said: $out"
  if [ -n "$client" ]; then
    timeout 60 "$client" --prefs "$dir/prefs.json" --quit-after 0.5 >/dev/null 2>&1
    [ $? = 124 ] && fail "the window beside a history that is a $kind hung"
  fi
  [ "$(listing "$dir" | grep -v '^prefs.json ')" = "$before" ] ||
    fail "a history that is a $kind was changed: $(listing "$dir")"
done

# Preferences at a device: the language choice and the history beside them stay in memory (a
# damaged history there is not moved aside, no language.json appears).
dir="$work/prefs"
mkdir -p "$dir"
place device "$dir/null"
echo '{"kind": "history", "entr' >"$dir/history.json"
before=$(listing "$dir")
home=(--set TutorialPlayed=1 --set force_campaign_first_time=1 --set UI_TUTO_DONE=1 --set PPA=1)
out=$(timeout 60 "$sim" play --prefs "$dir/null" "${home[@]}" --do "press setLanguage fr" --do snapshot 2>&1)
[[ "$out" == *"$dir/null is a device, not a regular file"* && "$out" == *'"language":"fr"'* ]] ||
  fail "play --prefs at a device: said: $out"
[ "$(listing "$dir")" = "$before" ] || fail "play --prefs at a device changed the folder: $(listing "$dir")"
if [ -n "$client" ]; then
  out=$(timeout 60 "$client" --prefs "$dir/null" --quit-after 0.5 2>&1)
  [ $? = 124 ] && fail "the window with preferences at a device hung"
  [ "$(listing "$dir")" = "$before" ] || fail "the window with preferences at a device changed the folder: $(listing "$dir")"
fi
# The same steps with usable preferences do keep the choice, so the check above can fail.
mkdir -p "$work/usable"
timeout 60 "$sim" play --prefs "$work/usable/prefs.json" "${home[@]}" --do "press setLanguage fr" >/dev/null 2>&1
[ -f "$work/usable/language.json" ] || fail "usable preferences kept no language choice: $(listing "$work/usable")"
exit $failed
