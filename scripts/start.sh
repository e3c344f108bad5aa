#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it on the current
# display, in the current folder (where it keeps Contacts.txt).
set -euo pipefail
here=$PWD
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
exe=$PWD/build/bin/tolvane-vantrel
cd "$here"
exec "$exe" "$@"
