#!/usr/bin/env bash
# What the window costs a core while the player looks at it: the home screen left alone, then a
# studio battle of 150 units (75 a side, deployed one after another, on Grand Plain, where the
# armies meet late: about 50 to 60 of them on the field from 60 s in), each in its own window under
# Xvfb at 540 x 960, measured with pidstat (the process and all its threads, the renderer's
# included) over --seconds: the home screen from 2 s in, the battle from 60 s in. Each game given
# is measured in turn, --rounds times interleaved, so a before/after pair sees the same load; the
# machine's load average is printed beside each figure.
#
#   bench/idle_cpu.sh [--seconds 10] [--rounds 2] [GAME...]   (default GAME: build/skirmish-lines)
#
# Prints one JSON line per measurement: {"game":..,"screen":"home"|"battle","round":R,
# "cpu_percent":..,"load":..}. Needs Xvfb and pidstat (Debian: xvfb, sysstat).
set -euo pipefail
source "$(dirname "$0")/../scripts/options.sh"
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=10 rounds=2
value_options=(seconds rounds)
number_options=(seconds rounds)
take_options "$@"
[ "$seconds" -ge 1 ] || options_fail "--seconds is 1 or more"
[ "$rounds" -ge 1 ] || options_fail "--rounds is 1 or more"
games=("${words[@]}")
[ ${#games[@]} -gt 0 ] || games=("$root/build/skirmish-lines")
for g in "${games[@]}"; do [ -x "$g" ] || options_fail "no game to run at $g"; done
for tool in Xvfb pidstat python3; do
  command -v "$tool" > /dev/null || { echo "idle_cpu.sh: needs $tool (Debian: xvfb, sysstat, python3)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# A display of its own: Xvfb picks a free number and writes it on the descriptor given.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "idle_cpu.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
export SDL_AUDIODRIVER=dummy

# The player has accepted the privacy policy and seen the tutorial: the home screen stays as it is.
printf '{"PPA": 1, "TutorialPlayed": 1, "UI_TUTO_DONE": 1, "force_campaign_first_time": 1}\n' > "$work/prefs.template"
battle=(--mode studio --location 9 --player hammer:25,knight:25,spear:25 --enemy heavy:25,karate:25,brute:25)

# measure GAME SCREEN ROUND OPTIONS...: the game's CPU share over $seconds, as one JSON line.
measure() {
  local game=$1 screen=$2 round=$3 settle=$4
  shift 4
  cp "$work/prefs.template" "$work/prefs.json"
  "$game" --prefs "$work/prefs.json" --seed 1 --width 540 --height 960 \
    --quit-after $((seconds + settle + 2)) "$@" > /dev/null 2>&1 &
  local pid=$!
  sleep "$settle"
  local out
  out=$(LC_ALL=C pidstat -u -h -p "$pid" "$seconds" 1 || true)
  local load
  load=$(cut -d' ' -f1 /proc/loadavg)
  wait "$pid" || { echo "idle_cpu.sh: $game ($screen) failed" >&2; exit 1; }
  python3 - "$game" "$screen" "$round" "$load" "$out" <<'PY'
import json, sys
game, screen, rnd, load, out = sys.argv[1:6]
head = cpu = None
for line in out.splitlines():
    cols = line.lstrip("#").split()
    if "%CPU" in cols:
        head = cols
    elif head and len(cols) == len(head) and cols[-1] == "skirmish-lines":
        cpu = float(cols[head.index("%CPU")])
if cpu is None:
    sys.exit(f"idle_cpu.sh: pidstat gave no figure for {game} ({screen}): {out!r}")
print(json.dumps({"game": game, "screen": screen, "round": int(rnd), "cpu_percent": cpu, "load": float(load)}))
PY
}

for ((r = 1; r <= rounds; r++)); do
  for g in "${games[@]}"; do measure "$g" home "$r" 2; done
  for g in "${games[@]}"; do measure "$g" battle "$r" 60 "${battle[@]}"; done
done
