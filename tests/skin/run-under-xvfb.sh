#!/usr/bin/env bash
# Runs a command on an X server of its own: Xvfb on a free display, local
# socket only, stopped when the command ends. Usage: run-under-xvfb.sh CMD...
set -euo pipefail
fdfile=$(mktemp)
cleanup() { [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null; wait 2>/dev/null; rm -f "$fdfile"; }
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fdfile" 2>/dev/null &
xvfb=$!
# Xvfb writes its display number once it takes connections.
for _ in $(seq 100); do
  [ -s "$fdfile" ] && break
  kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$fdfile" ] || { echo "Xvfb gave no display in 10 s" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$fdfile")"
export QT_QPA_PLATFORM=xcb
"$@"
