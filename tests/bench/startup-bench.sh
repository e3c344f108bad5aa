#!/usr/bin/env bash
# Start-up to the main window shown: starts the program RUNS times in a
# private Xvfb display, each in an empty folder (no contacts file), and times
# from the start of the process to its main window being mapped, polling the
# X server every few milliseconds. Prints the median and the range.
#
#   tests/bench/startup-bench.sh PROGRAM [RUNS]
set -euo pipefail
exe=$(realpath "$1")
runs=${2:-10}
title='^Zorbin Tolvane Vantrel$'

work=$(mktemp -d /tmp/tv-startup.XXXXXX)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "startup-bench: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb

times=()
for _ in $(seq "$runs"); do
  t0=$(date +%s%N)
  (cd "$work" && exec "$exe") >"$work/log" 2>&1 &
  pid=$!
  shown=
  for _ in $(seq 2000); do  # at most about 20 s
    # xdotool can hang when a window goes away under its query: each try is bounded.
    if timeout 0.5 xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; then shown=$(date +%s%N); break; fi
    kill -0 "$pid" 2>/dev/null || { echo "startup-bench: the program ended:" >&2; cat "$work/log" >&2; exit 1; }
    sleep 0.005
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -n "$shown" ] || { echo "startup-bench: the main window did not appear" >&2; exit 1; }
  times+=($(( (shown - t0) / 1000000 )))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
n=${#sorted[@]}
if (( n % 2 )); then median=${sorted[n/2]}; else median=$(( (sorted[n/2-1] + sorted[n/2]) / 2 )); fi
echo "start-up to the main window shown, $n runs: median $median ms (min ${sorted[0]} ms, max ${sorted[n-1]} ms)"
