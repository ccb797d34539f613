#!/usr/bin/env bash
# Memory over a long play run: one `battle-sim play` run fights campaign battle 40 again and again
# (an army bought with the hold-to-repeat buttons loses, the lose popup's retry starts the next),
# and the peak resident size is read after the 100th and after the last battle.
# Usage: bench/play_memory.sh [build-folder] [battles, default 1000]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
battles=${2:-1000}
[[ "$battles" =~ ^[0-9]+$ && "$battles" -ge 100 ]] || { echo "play_memory.sh: battles is a whole number from 100 up" >&2; exit 2; }
# The run fights a few battles more than it counts, so that it is still running (held by the
# full pipe) when its peak is read after the last one counted.
extra=50
script=$(mktemp)
trap 'rm -f "$script"' EXIT
{
  printf '%s\n' "press goCampaign" "until state=campaign" "press goToCompaignUnitSelection" "hold add 0.9" \
    "press nextUnit" "hold add 0.9" "press nextUnit" "hold add 0.9" "press PlayGame" "until scene=Game" "battle"
  for ((i = 1; i < battles + extra; i++)); do printf '%s\n' "press retry" "until scene=Game" "battle"; done
} >"$script"
python3 - "$build/battle-sim" "$script" "$battles" "$extra" <<'PY'
import fcntl, json, subprocess, sys
sim, script, battles, extra = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
sets = []
for kv in ("TutorialPlayed=1", "force_campaign_first_time=1", "UI_TUTO_DONE=1", "PPA=1", "battleNumber=40"):
    sets += ["--set", kv]
p = subprocess.Popen([sim, "play", *sets, "--script", script], stdout=subprocess.PIPE, text=True)
fcntl.fcntl(p.stdout.fileno(), 1031, 4096)  # F_SETPIPE_SZ: a small pipe keeps the run close behind the reader
def peak_kb():  # the process's peak resident size so far
    for line in open(f"/proc/{p.pid}/status"):
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
ended, marks = 0, {}
for line in p.stdout:  # the run blocks on the full pipe, a few battles ahead of the line read at most
    if '"event":"game_over"' in line:
        ended += 1
        if ended in (100, battles):
            marks[ended] = peak_kb()
status = p.wait()
if status != 0 or ended != battles + extra:
    sys.exit(f"play_memory.sh: the run ended with status {status} after {ended} of {battles + extra} battles")
print(json.dumps({"battles": battles, "peak_rss_kb_after_100": marks[100], f"peak_rss_kb_after_{battles}": marks[battles],
                  "growth_percent": round(100.0 * (marks[battles] - marks[100]) / marks[100], 1)}))
PY
