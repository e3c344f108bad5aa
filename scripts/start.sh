#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
exe=build/bin/tolvane-vantrel
if [ ! -x "$exe" ]; then
  echo "start: the program's window is not built yet; nothing to start." >&2
  exit 0
fi
exec "$exe" "$@"
